#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>

#include "platform/win32/win32_dialog_system.h"
#include "platform/win32/win32_handles.h"

namespace velmorant::win32_dialog {

// What a dialog tells the host that opened it.
struct DialogWindowEvents {
  std::function<void()> activated;  // the dialog became the active window
  std::function<void()> destroyed;  // the window is gone; the dialog may be deleted from here
};

// A dialog's top-level window: a fixed dialog frame with a caption and a
// close box, on top of other windows, its surface in the button face colour.
// Its owner keeps it off the task bar.
// A left press on the surface outside the controls moves the window as its
// caption would. Closing destroys the window; if the holder goes first, it
// destroys the window without calling back.
class DialogWindow {
 public:
  // Answers a message, or leaves it to the common handling with nullopt.
  using Handler = std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)>;

  static constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
  static constexpr DWORD kExStyle = WS_EX_DLGMODALFRAME | WS_EX_TOPMOST | WS_EX_CONTROLPARENT;

  // Makes the window, hidden, owned by `owner` (may be null). Handle() is
  // null if the system refused.
  DialogWindow(HINSTANCE instance, HWND owner, DialogWindowEvents events, Handler handler);
  ~DialogWindow() { Destroy(); }
  DialogWindow(const DialogWindow&) = delete;
  DialogWindow& operator=(const DialogWindow&) = delete;

  HWND Handle() const { return window_; }
  HINSTANCE Instance() const { return instance_; }

  // Sizes the window around a client area of this size at the density; the
  // first time it is centred on the primary screen, later it keeps its top left.
  void SetClientSize(int32_t width, int32_t height, int32_t pixels_per_inch);
  // The same, with the top left the system suggests when the density changes.
  void SetClientSizeAt(POINT top_left, int32_t width, int32_t height, int32_t pixels_per_inch);

  // The program's icon in the caption and the task switcher, loaded at the
  // sizes the shell draws them at the density.
  void SetIcons(const IconLoader& load, int32_t pixels_per_inch);

  // Destroys the window without calling back; the holder's destructor calls
  // it before the controls' fonts and state go.
  void Destroy();

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  static LRESULT Route(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT Dispatch(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

  HINSTANCE instance_;
  DialogWindowEvents events_;
  Handler handler_;
  HWND window_ = nullptr;
  bool placed_ = false;
  // The window shows them until it is destroyed.
  UniqueIcon big_icon_;
  UniqueIcon small_icon_;
};

}  // namespace velmorant::win32_dialog
