#include "platform/win32/win32_clock_window.h"

#include <commctrl.h>
#include <windowsx.h>

#include "platform/win32/win32_bitmaps.h"
#include "platform/win32/win32_clock_timer.h"
#include "platform/win32/win32_diagnostics.h"
#include "platform/win32/win32_text.h"
#include "platform/win32/win32_tray_icon.h"

#ifndef WM_DWMCOMPOSITIONCHANGED
#define WM_DWMCOMPOSITIONCHANGED 0x031E
#endif

namespace velmorant {
namespace {

constexpr wchar_t kClassName[] = L"VelmorantClock";
// Beside the tray icon's callback message (WM_APP + 1).
constexpr UINT kShowRequestMessage = WM_APP + 2;

ATOM RegisterClockClass(HINSTANCE instance, WNDPROC procedure) {
  WNDCLASSEXW klass{};
  klass.cbSize = sizeof(klass);
  klass.lpfnWndProc = procedure;
  klass.hInstance = instance;
  klass.hCursor = ::LoadCursorW(nullptr, IDC_HAND);
  klass.lpszClassName = kClassName;
  // A second registration in one process (tests make several windows) fails harmlessly.
  const ATOM atom = ::RegisterClassExW(&klass);
  return atom != 0 ? atom : static_cast<ATOM>(::GetLastError() == ERROR_CLASS_ALREADY_EXISTS);
}

void Call(const std::function<void()>& f) {
  if (f) f();
}

}  // namespace

Win32ClockWindow::Win32ClockWindow(HINSTANCE instance, ClockWindowEvents events)
    : events_(std::move(events)), cursor_(::LoadCursorW(nullptr, IDC_HAND)) {
  RegisterClockClass(instance, &Procedure);
  taskbar_created_ = ::RegisterWindowMessageW(L"TaskbarCreated");
  // A tool window has no task-bar button. The system menu is a borderless
  // form's usual style, and it matters under Wine with a window manager: Wine
  // hands such a popup to the manager from the start, where otherwise it
  // would do so on the first activation, by unmapping and mapping the window
  // again, which closed the first menu the clock opened.
  window_.Reset(::CreateWindowExW(WS_EX_TOOLWINDOW, kClassName, L"", WS_POPUP | WS_SYSMENU, 0, 0,
                                  0, 0, nullptr, nullptr, instance, this));
  if (!window_) {
    ReportFailure(L"the clock window could not be made", ::GetLastError());
    return;
  }
  // Explorer runs without elevation: an elevated clock would not hear that
  // the notification area came back, and would lose its icon for good.
  static auto* const allow = LookUp<decltype(&::ChangeWindowMessageFilterEx)>(
      ::GetModuleHandleW(L"user32.dll"), "ChangeWindowMessageFilterEx");
  if (allow != nullptr && taskbar_created_ != 0) {
    allow(window_.Get(), taskbar_created_, MSGFLT_ALLOW, nullptr);
  }

  // Not owned by the clock: under Wine a topmost popup owned by the clock
  // keeps the clock itself out of the topmost band.
  tooltip_.Reset(::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                                   WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT,
                                   CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                                   instance, nullptr));
  HWND tooltip = tooltip_.Get();
  if (tooltip != nullptr) {
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof(tool);
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = window_.Get();
    tool.uId = reinterpret_cast<UINT_PTR>(window_.Get());
    tool.lpszText = const_cast<wchar_t*>(L"");
    ::SendMessageW(tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    // A width limit makes the tooltip break lines at CR LF.
    ::SendMessageW(tooltip, TTM_SETMAXTIPWIDTH, 0, 600);
  }
}

Win32ClockWindow::~Win32ClockWindow() {
  if (window_) ::SetWindowLongPtrW(window_.Get(), GWLP_USERDATA, 0);
}

LRESULT CALLBACK Win32ClockWindow::Procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(l);
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<Win32ClockWindow*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self == nullptr) return ::DefWindowProcW(window, message, w, l);
  return Guarded(L"the clock window", 0, [&] { return self->Handle(window, message, w, l); });
}

void Win32ClockWindow::Press(MouseButton button, LPARAM l) {
  if (buttons_down_++ == 0) ::SetCapture(window_.Get());
  if (events_.press) events_.press(button, GET_X_LPARAM(l), GET_Y_LPARAM(l));
}

void Win32ClockWindow::Release(MouseButton button, LPARAM l) {
  if (buttons_down_ > 0 && --buttons_down_ == 0) ::ReleaseCapture();
  if (events_.release) events_.release(button, GET_X_LPARAM(l), GET_Y_LPARAM(l));
}

void Win32ClockWindow::Moved(LPARAM l) {
  if (!tracking_leave_) {
    TRACKMOUSEEVENT track{};
    track.cbSize = sizeof(track);
    track.dwFlags = TME_LEAVE;
    track.hwndTrack = window_.Get();
    tracking_leave_ = ::TrackMouseEvent(&track) != FALSE;
    Call(events_.enter);
  }
  // Client coordinates are signed: a point left of the window is negative.
  if (events_.motion) events_.motion(GET_X_LPARAM(l), GET_Y_LPARAM(l));
}

// A place or size that the system gave the window, not the last presentation.
void Win32ClockWindow::CheckPlacement() {
  if (!presented_ || presenting_) return;
  RECT rect{};
  if (!::GetWindowRect(window_.Get(), &rect)) return;
  const WindowPlacement actual{rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
  if (actual == placement_ || actual.Fw <= 0 || actual.Fh <= 0) return;
  placement_ = actual;
  if (events_.moved_by_system) events_.moved_by_system(actual);
}

LRESULT Win32ClockWindow::Handle(HWND window, UINT message, WPARAM w, LPARAM l) {
  switch (message) {
    case WM_LBUTTONDOWN:
      Press(MouseButton::Left, l);
      return 0;
    case WM_RBUTTONDOWN:
      Press(MouseButton::Right, l);
      return 0;
    case WM_MBUTTONDOWN:
      Press(MouseButton::Middle, l);
      return 0;
    case WM_LBUTTONUP:
      Release(MouseButton::Left, l);
      return 0;
    case WM_RBUTTONUP:
      Release(MouseButton::Right, l);
      return 0;
    case WM_MBUTTONUP:
      Release(MouseButton::Middle, l);
      return 0;
    case WM_MOUSEMOVE:
      Moved(l);
      return 0;
    case WM_MOUSELEAVE:
      tracking_leave_ = false;
      // While a button is held the pointer belongs to the clock (capture): a
      // fast drag can outrun the window, and that is no leave.
      if (buttons_down_ == 0) Call(events_.leave);
      return 0;
    case WM_CAPTURECHANGED:
      // Our own release lets go with no button held; another window taking
      // the capture mid-gesture means no release will come.
      if (buttons_down_ > 0 && reinterpret_cast<HWND>(l) != window) {
        buttons_down_ = 0;
        Call(events_.pointer_lost);
      }
      buttons_down_ = 0;
      return 0;
    case WM_MOUSEACTIVATE:
      // The clock never takes the keyboard; activating it on a click would
      // also end a drag after one step where no window manager runs.
      return MA_NOACTIVATE;
    case WM_SETCURSOR:
      if (LOWORD(l) == HTCLIENT) {
        ::SetCursor(cursor_);
        return TRUE;
      }
      break;
    case WM_PAINT: {
      PAINTSTRUCT paint{};
      ::BeginPaint(window, &paint);
      ::EndPaint(window, &paint);
      Call(events_.paint);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;
    case WM_TIMER:
      if (w == Win32ClockTimer::kClockTimerId) Call(events_.timer);
      if (w == Win32ClockTimer::kSaveTimerId) Call(events_.save_timer);
      return 0;
    case WM_QUERYENDSESSION:
      return TRUE;
    case WM_ENDSESSION:
      Call(events_.end_session);
      return 0;
    case WM_TIMECHANGE:
      Call(events_.time_change);
      return 0;
    case WM_DISPLAYCHANGE:
      Call(events_.display_change);
      return 0;
    case WM_DWMCOMPOSITIONCHANGED:
      Call(events_.composition_change);
      return 0;
    case WM_WINDOWPOSCHANGED:
      CheckPlacement();
      return 0;
    case WM_CLOSE:
      Call(events_.close);
      return 0;
    default:
      if (message == taskbar_created_ && taskbar_created_ != 0) {
        Call(events_.taskbar_created);
        return 0;
      }
      if (message == Win32TrayIcon::kTrayMessage) {
        if (events_.tray) events_.tray(l);
        return 0;
      }
      if (message == kShowRequestMessage) {
        Call(events_.show_requested);
        return 0;
      }
      break;
  }
  return ::DefWindowProcW(window, message, w, l);
}

// Added to the styles the window has, once it exists.
void Win32ClockWindow::MakeLayered() {
  const LONG_PTR style = ::GetWindowLongPtrW(window_.Get(), GWL_EXSTYLE);
  ::SetWindowLongPtrW(window_.Get(), GWL_EXSTYLE, style | WS_EX_LAYERED);
}

void Win32ClockWindow::SetCaption(std::u16string_view caption) {
  ::SetWindowTextW(window_.Get(), Wide(caption).c_str());
}

// The window appears with its first frame, in place, never empty at 0, 0.
void Win32ClockWindow::Show() {
  shown_ = true;
  if (presented_) ::ShowWindow(window_.Get(), SW_SHOWNOACTIVATE);
}

void Win32ClockWindow::Hide() {
  shown_ = false;
  ::ShowWindow(window_.Get(), SW_HIDE);
}

void Win32ClockWindow::SetStayOnTop(bool on_top) {
  on_top_ = on_top;
  ::SetWindowPos(window_.Get(), on_top ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void Win32ClockWindow::SetCursor(PointerCursor cursor) {
  cursor_ = ::LoadCursorW(nullptr, cursor == PointerCursor::Hand ? IDC_HAND : IDC_SIZEALL);
  // The pointer is over the clock (or held by it) whenever the core asks.
  POINT point{};
  if (::GetCursorPos(&point) &&
      (::WindowFromPoint(point) == window_.Get() || ::GetCapture() == window_.Get())) {
    ::SetCursor(cursor_);
  }
}

void Win32ClockWindow::SetHint(std::u16string_view hint) {
  hint_ = Wide(hint);
  if (!tooltip_) return;
  TTTOOLINFOW tool{};
  tool.cbSize = sizeof(tool);
  tool.hwnd = window_.Get();
  tool.uId = reinterpret_cast<UINT_PTR>(window_.Get());
  tool.lpszText = hint_.data();
  ::SendMessageW(tooltip_.Get(), TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
  // An empty hint shows nothing at all.
  ::SendMessageW(tooltip_.Get(), TTM_ACTIVATE, hint_.empty() ? FALSE : TRUE, 0);
}

void Win32ClockWindow::Present(const Presentation& p) {
  HDC frame_dc = p.frame ? DcOf(p.frame->View()) : nullptr;
  if (frame_dc == nullptr) return;
  POINT destination{p.placement.Fx, p.placement.Fy};
  SIZE size{p.placement.Fw, p.placement.Fh};
  POINT source{0, 0};
  BLENDFUNCTION blend{AC_SRC_OVER, 0, static_cast<BYTE>(p.total_alpha), AC_SRC_ALPHA};
  // The window moves inside the call; that move is ours, not the system's.
  presenting_ = true;
  last_present_ok_ = ::UpdateLayeredWindow(window_.Get(), nullptr, &destination, &size, frame_dc,
                                           &source, 0, &blend, ULW_ALPHA) != FALSE;
  presenting_ = false;
  // A failed call leaves the window as it was; the next one tries again.
  if (!last_present_ok_) {
    if (!present_failing_) ReportFailure(L"could not show the dial", ::GetLastError());
    present_failing_ = true;
    return;
  }
  present_failing_ = false;
  placement_ = p.placement;
  frame_ = p.frame;
  presented_ = true;
  if (shown_ && !::IsWindowVisible(window_.Get())) ::ShowWindow(window_.Get(), SW_SHOWNOACTIVATE);
}

void Win32ClockWindow::SetForeground() {
  ::SetForegroundWindow(window_.Get());
}

void Win32ClockWindow::Close() {
  Call(events_.close);
}

void AskRunningClockToShow() {
  if (const HWND clock = ::FindWindowW(kClassName, nullptr)) {
    ::PostMessageW(clock, kShowRequestMessage, 0, 0);
  }
}

}  // namespace velmorant
