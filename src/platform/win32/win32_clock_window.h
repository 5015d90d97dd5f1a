#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "app/ports/clock_window.h"
#include "app/ports/mouse_button.h"
#include "platform/win32/win32_handles.h"

namespace velmorant {

// Posts the clock window of a copy that runs in this session a request to
// show itself: a clock hidden to a notification area that has gone has no
// other way back. Nothing when no clock window is there.
void AskRunningClockToShow();

// Where the clock window sends what happens to it. Every member may be empty.
struct ClockWindowEvents {
  std::function<void(MouseButton, int32_t, int32_t)> press;  // window coordinates
  std::function<void(int32_t, int32_t)> motion;
  std::function<void(MouseButton, int32_t, int32_t)> release;
  std::function<void()> enter;
  std::function<void()> leave;
  // Another window took the capture while a button was held.
  std::function<void()> pointer_lost;
  // The system put or sized the window otherwise than the last presentation.
  std::function<void(WindowPlacement)> moved_by_system;
  std::function<void()> paint;
  std::function<void()> end_session;
  std::function<void()> time_change;
  std::function<void()> display_change;
  std::function<void()> composition_change;
  std::function<void()> timer;
  std::function<void()> save_timer;
  // Another start of the program asks the clock to show itself.
  std::function<void()> show_requested;
  std::function<void(LPARAM)> tray;  // the tray icon's callback message
  std::function<void()> taskbar_created;
  std::function<void()> close;  // the user or the system asks the program to end
};

// The clock as a WS_POPUP tool window (no task-bar button) that shows its
// frames through UpdateLayeredWindow, with a tooltip for the hint.
class Win32ClockWindow final : public ClockWindow {
 public:
  Win32ClockWindow(HINSTANCE instance, ClockWindowEvents events);
  ~Win32ClockWindow() override;
  Win32ClockWindow(const Win32ClockWindow&) = delete;
  Win32ClockWindow& operator=(const Win32ClockWindow&) = delete;

  void MakeLayered() override;
  void SetCaption(std::u16string_view caption) override;
  void Show() override;
  void Hide() override;
  bool IsVisible() const override { return shown_; }
  void SetStayOnTop(bool on_top) override;
  bool IsStayOnTop() const override { return on_top_; }
  void SetCursor(PointerCursor cursor) override;
  void SetHint(std::u16string_view hint) override;
  void Present(const Presentation& presentation) override;
  void SetForeground() override;
  void Close() override;

  HWND Handle() const { return window_.Get(); }
  // Whether the last presentation reached the window system.
  bool LastPresentSucceeded() const { return last_present_ok_; }
  const std::wstring& Hint() const { return hint_; }

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM w, LPARAM l);
  LRESULT Handle(HWND window, UINT message, WPARAM w, LPARAM l);
  void Press(MouseButton button, LPARAM l);
  void Release(MouseButton button, LPARAM l);
  void Moved(LPARAM l);
  void CheckPlacement();

  ClockWindowEvents events_;
  UniqueWindow window_;
  UniqueWindow tooltip_;
  UINT taskbar_created_ = 0;
  HCURSOR cursor_ = nullptr;
  bool on_top_ = false;
  bool shown_ = false;
  bool tracking_leave_ = false;
  int buttons_down_ = 0;
  std::wstring hint_;

  // The last presentation; the window keeps its frame for as long as it shows it.
  WindowPlacement placement_{};
  std::shared_ptr<const OwnedBitmap> frame_;
  bool presented_ = false;
  bool presenting_ = false;
  bool present_failing_ = false;  // said once, until a frame shows again
  bool last_present_ok_ = false;
};

}  // namespace velmorant
