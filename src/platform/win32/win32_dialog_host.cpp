#include "platform/win32/win32_dialog_host.h"

#include <commctrl.h>

#include <utility>

namespace velmorant {
namespace {

void LoadCommonControls() {
  INITCOMMONCONTROLSEX classes{};
  classes.dwSize = sizeof classes;
  classes.dwICC = ICC_STANDARD_CLASSES | ICC_BAR_CLASSES;
  InitCommonControlsEx(&classes);
}

bool Belongs(HWND dialog, HWND window) {
  return dialog != nullptr && window != nullptr && (window == dialog || IsChild(dialog, window));
}

}  // namespace

Win32DialogHost::Win32DialogHost(HINSTANCE instance, FaceSettings& settings, ClockPreview& preview,
                                 HICON app_icon, HICON maker_icon)
    : Win32DialogHost(instance, settings, preview, app_icon, maker_icon, {}) {}

Win32DialogHost::Win32DialogHost(HINSTANCE instance, FaceSettings& settings, ClockPreview& preview,
                                 HICON app_icon, HICON maker_icon, Win32DialogHooks hooks)
    : instance_(instance),
      settings_(settings),
      preview_(preview),
      app_icon_(app_icon),
      maker_icon_(maker_icon),
      hooks_(std::move(hooks)) {
  if (!hooks_.pick_color) {
    hooks_.pick_color = [this](HWND owner, ColorRef initial) {
      return system_picker_(owner, initial);
    };
  }
  LoadCommonControls();
}

// The dialogs go first, without calling back into a host half gone.
Win32DialogHost::~Win32DialogHost() {
  info_.reset();
  face_.reset();
}

void Win32DialogHost::ShowFaceDialog() {
  if (!face_) {
    face_ = std::make_unique<Win32FaceDialog>(instance_, settings_, preview_,
                                              EventsOf(Dialog::Face), hooks_.pick_color);
    if (face_->Window() == nullptr) return face_.reset();
  }
  last_active_ = Dialog::Face;
  Present(face_->Window());
}

void Win32DialogHost::ShowInfoDialog(bool use_glass) {
  if (!info_) {
    info_ = std::make_unique<Win32InfoDialog>(instance_, use_glass, app_icon_, maker_icon_,
                                              EventsOf(Dialog::Info), hooks_.launch_web);
    if (info_->Window() == nullptr) return info_.reset();
  }
  last_active_ = Dialog::Info;
  Present(info_->Window());
}

void Win32DialogHost::BringToFront() {
  if (last_active_ == Dialog::Info && info_) return Present(info_->Window());
  if (face_) return Present(face_->Window());
  if (info_) Present(info_->Window());
}

bool Win32DialogHost::IsDialogMessage(MSG& msg) {
  for (const HWND dialog : {face_ ? face_->Window() : nullptr, info_ ? info_->Window() : nullptr}) {
    // The dialog may be gone when this returns; only the local handle is used.
    if (Belongs(dialog, msg.hwnd)) return ::IsDialogMessageW(dialog, &msg) != FALSE;
  }
  return false;
}

void Win32DialogHost::Present(HWND window) {
  // The first showing runs the Face dialog's FormShow.
  ShowWindow(window, IsIconic(window) ? SW_RESTORE : SW_SHOW);
  SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  SetForegroundWindow(window);
}

win32_dialog::DialogWindowEvents Win32DialogHost::EventsOf(Dialog dialog) {
  win32_dialog::DialogWindowEvents events;
  events.activated = [this, dialog] { last_active_ = dialog; };
  events.destroyed = [this, dialog] {
    if (dialog == Dialog::Face) face_.reset();
    if (dialog == Dialog::Info) info_.reset();
  };
  return events;
}

}  // namespace velmorant
