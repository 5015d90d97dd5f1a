#pragma once

#include <windows.h>

#include <memory>

#include "app/ports/dialog_host.h"
#include "dialogs/face_dialog.h"
#include "platform/win32/win32_dialog_color_box.h"
#include "platform/win32/win32_dialog_shell.h"
#include "platform/win32/win32_face_dialog.h"
#include "platform/win32/win32_info_dialog.h"

namespace velmorant {

// Stand-ins for the two calls that hand control to the user, for tests.
struct Win32DialogHooks {
  win32_dialog::ColorPicker pick_color;         // default: the system's colour dialog
  win32_dialog::WebShell::Launcher launch_web;  // default: ShellExecuteW "open"
};

// Opens the Face and Info dialogs, at most one of each, and deletes each one
// when its window is destroyed; the next request builds a new one. Open
// dialogs are destroyed with the host.
class Win32DialogHost final : public DialogHost {
 public:
  // The icons may be null; they are not owned and must outlive the host.
  Win32DialogHost(HINSTANCE instance, FaceSettings& settings, ClockPreview& preview, HICON app_icon,
                  HICON maker_icon);
  Win32DialogHost(HINSTANCE instance, FaceSettings& settings, ClockPreview& preview, HICON app_icon,
                  HICON maker_icon, Win32DialogHooks hooks);
  ~Win32DialogHost() override;
  Win32DialogHost(const Win32DialogHost&) = delete;
  Win32DialogHost& operator=(const Win32DialogHost&) = delete;

  void ShowFaceDialog() override;
  void ShowInfoDialog(bool use_glass) override;
  // Brings up the open dialog that was active last, for a press on the tray icon.
  void BringToFront();
  // Keyboard navigation inside the dialogs; true when the message was used
  // and must not be translated and dispatched. (windows.h makes the name
  // IsDialogMessageW here and at every caller alike.)
  bool IsDialogMessage(MSG& msg);

  // Null while the dialog is closed.
  Win32FaceDialog* FaceDialogWindow() const { return face_.get(); }
  Win32InfoDialog* InfoDialogWindow() const { return info_.get(); }

 private:
  enum class Dialog { None, Face, Info };

  static void Present(HWND window);
  win32_dialog::DialogWindowEvents EventsOf(Dialog dialog);

  HINSTANCE instance_;
  FaceSettings& settings_;
  ClockPreview& preview_;
  HICON app_icon_;
  HICON maker_icon_;
  win32_dialog::SystemColorPicker system_picker_;
  Win32DialogHooks hooks_;
  std::unique_ptr<Win32FaceDialog> face_;
  std::unique_ptr<Win32InfoDialog> info_;
  Dialog last_active_ = Dialog::None;
};

}  // namespace velmorant
