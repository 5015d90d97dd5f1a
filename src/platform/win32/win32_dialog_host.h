#pragma once

#include <windows.h>

#include "app/open_dialogs.h"
#include "app/ports/dialog_host.h"
#include "dialogs/face_dialog.h"
#include "platform/win32/win32_dialog_color_box.h"
#include "platform/win32/win32_dialog_shell.h"
#include "platform/win32/win32_dialog_system.h"
#include "platform/win32/win32_face_dialog.h"
#include "platform/win32/win32_handles.h"
#include "platform/win32/win32_info_dialog.h"

namespace velmorant {

// Stand-ins for the two calls that hand control to the user, for tests.
struct Win32DialogHooks {
  win32_dialog::ColorPicker pick_color;         // default: the system's colour dialog
  win32_dialog::WebShell::Launcher launch_web;  // default: ShellExecuteW "open"
};

// Where the dialogs get the application's and the maker's icons, at each
// size they draw them.
struct Win32DialogIcons {
  win32_dialog::IconLoader app;
  win32_dialog::IconLoader maker;
};

// Opens the Face and Info dialogs by the OpenDialogs rule, owned by a hidden
// window of the host's, so that they get no task-bar buttons of their own
// and stay up whatever the clock window does. Open dialogs are destroyed
// with the host.
class Win32DialogHost final : public DialogHost {
 public:
  // The icons are the program's own resources.
  Win32DialogHost(HINSTANCE instance, FaceSettings& settings, ClockPreview& preview);
  Win32DialogHost(HINSTANCE instance, FaceSettings& settings, ClockPreview& preview,
                  Win32DialogIcons icons, Win32DialogHooks hooks);
  ~Win32DialogHost() override;
  Win32DialogHost(const Win32DialogHost&) = delete;
  Win32DialogHost& operator=(const Win32DialogHost&) = delete;

  void ShowFaceDialog() override;
  void ShowInfoDialog(bool use_glass) override;
  void BringAppToFront() override;
  // Keyboard navigation inside the dialogs; true when the message was used
  // and must not be translated and dispatched. (windows.h makes the name
  // IsDialogMessageW here and at every caller alike.)
  bool IsDialogMessage(MSG& msg);

  // Null while the dialog is closed.
  Win32FaceDialog* FaceDialogWindow() const { return dialogs_.FaceDialog(); }
  Win32InfoDialog* InfoDialogWindow() const { return dialogs_.InfoDialog(); }
  // The dialogs' hidden owner; null if the system refused it.
  HWND Owner() const { return owner_.Get(); }

 private:
  void Present(DialogKind kind);
  win32_dialog::DialogWindowEvents EventsOf(DialogKind kind);

  HINSTANCE instance_;
  FaceSettings& settings_;
  ClockPreview& preview_;
  Win32DialogIcons icons_;
  win32_dialog::SystemColorPicker system_picker_;
  Win32DialogHooks hooks_;
  UniqueWindow owner_;
  OpenDialogs<Win32FaceDialog, Win32InfoDialog> dialogs_;
};

}  // namespace velmorant
