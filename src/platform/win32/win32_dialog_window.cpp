#include "platform/win32/win32_dialog_window.h"

#include <windowsx.h>

#include <utility>

#include "platform/win32/win32_diagnostics.h"
#include "platform/win32/win32_dialog_system.h"

namespace velmorant::win32_dialog {
namespace {

constexpr wchar_t kClassName[] = L"VelmorantDialogWindow";

bool RegisterDialogClass(HINSTANCE instance, WNDPROC procedure) {
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = procedure;
  window_class.hInstance = instance;
  window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  window_class.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
  window_class.lpszClassName = kClassName;
  return RegisterClassExW(&window_class) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

bool InClientArea(HWND window, POINT screen_point) {
  RECT client;
  GetClientRect(window, &client);
  ScreenToClient(window, &screen_point);
  return PtInRect(&client, screen_point) != FALSE;
}

}  // namespace

DialogWindow::DialogWindow(HINSTANCE instance, HWND owner, DialogWindowEvents events,
                           Handler handler)
    : instance_(instance), handler_(std::move(handler)) {
  if (!RegisterDialogClass(instance, &DialogWindow::Procedure)) {
    ReportFailure(L"the dialogs' window class could not be registered", GetLastError());
    return;
  }
  // Procedure stores the handle at WM_NCCREATE, before the other creation
  // messages. The events wait until then: a creation that fails half way
  // must not tell the host about a dialog it does not have yet.
  CreateWindowExW(kExStyle, kClassName, L"", kStyle, 0, 0, 0, 0, owner, nullptr, instance, this);
  if (window_ == nullptr) {
    ReportFailure(L"a dialog window could not be made", GetLastError());
    return;
  }
  events_ = std::move(events);
}

void DialogWindow::Destroy() {
  if (window_ == nullptr) return;
  const HWND window = std::exchange(window_, nullptr);
  SetWindowLongPtrW(window, GWLP_USERDATA, 0);
  events_ = {};
  handler_ = nullptr;
  DestroyWindow(window);
}

void DialogWindow::SetClientSize(int32_t width, int32_t height, int32_t pixels_per_inch) {
  if (window_ == nullptr) return;
  if (placed_) {
    RECT now{};
    GetWindowRect(window_, &now);
    return SetClientSizeAt(POINT{now.left, now.top}, width, height, pixels_per_inch);
  }
  const SIZE size = WindowSizeForClient(width, height, kStyle, kExStyle, pixels_per_inch);
  SetClientSizeAt(POINT{(GetSystemMetrics(SM_CXSCREEN) - size.cx) / 2,
                        (GetSystemMetrics(SM_CYSCREEN) - size.cy) / 2},
                  width, height, pixels_per_inch);
}

void DialogWindow::SetClientSizeAt(POINT top_left, int32_t width, int32_t height,
                                   int32_t pixels_per_inch) {
  if (window_ == nullptr) return;
  placed_ = true;
  SIZE size = WindowSizeForClient(width, height, kStyle, kExStyle, pixels_per_inch);
  constexpr UINT kFlags = SWP_NOZORDER | SWP_NOACTIVATE;
  SetWindowPos(window_, nullptr, top_left.x, top_left.y, size.cx, size.cy, kFlags);
  // The frame may not be the one the density predicts (a window the system
  // scales for us, a frame the window manager draws); the client area is
  // what the layout needs, so the difference goes to the frame.
  RECT client{};
  GetClientRect(window_, &client);
  if (client.right == width && client.bottom == height) return;
  size.cx += width - client.right;
  size.cy += height - client.bottom;
  SetWindowPos(window_, nullptr, 0, 0, size.cx, size.cy, kFlags | SWP_NOMOVE);
}

void DialogWindow::SetIcons(const IconLoader& load, int32_t pixels_per_inch) {
  if (window_ == nullptr || !load) return;
  UniqueIcon big = load(BigIconSize(pixels_per_inch));
  UniqueIcon small = load(SmallIconSize(pixels_per_inch));
  // The window lets go of the old icons before they are destroyed.
  SendMessageW(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big.Get()));
  SendMessageW(window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small.Get()));
  big_icon_ = std::move(big);
  small_icon_ = std::move(small);
}

LRESULT CALLBACK DialogWindow::Procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  return Guarded(L"a dialog's window procedure", 0,
                 [&] { return Route(window, message, wparam, lparam); });
}

LRESULT DialogWindow::Route(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* self =
        static_cast<DialogWindow*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
    self->window_ = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<DialogWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self == nullptr) return DefWindowProcW(window, message, wparam, lparam);

  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    self->window_ = nullptr;
    std::function<void()> destroyed = std::move(self->events_.destroyed);
    const LRESULT result = DefWindowProcW(window, message, wparam, lparam);
    // The host may delete the dialog, and this object with it, from here.
    if (destroyed) destroyed();
    return result;
  }
  return self->Dispatch(window, message, wparam, lparam);
}

// Every path ends in the tail call: closing destroys the window from inside
// DefWindowProcW, and with it, maybe, this object.
LRESULT DialogWindow::Dispatch(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  // Escape, which IsDialogMessage turns into IDCANCEL, closes the dialog as
  // its close button does.
  if (message == WM_COMMAND && LOWORD(wparam) == IDCANCEL && HIWORD(wparam) == 0) {
    return Dispatch(window, WM_CLOSE, 0, 0);
  }
  if (message == WM_ACTIVATE && LOWORD(wparam) != WA_INACTIVE && events_.activated) {
    events_.activated();
  }
  if (handler_) {
    if (const std::optional<LRESULT> answer = handler_(window, message, wparam, lparam)) {
      return *answer;
    }
  }
  switch (message) {
    case WM_NCHITTEST: {
      const LRESULT hit = DefWindowProcW(window, message, wparam, lparam);
      return hit == HTCLIENT ? HTCAPTION : hit;
    }
    case WM_CONTEXTMENU:
      // The surface acts as a caption for the left button only; a right
      // press there opens no system menu.
      if (reinterpret_cast<HWND>(wparam) == window &&
          InClientArea(window, POINT{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)})) {
        return 0;
      }
      break;
    default:
      break;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace velmorant::win32_dialog
