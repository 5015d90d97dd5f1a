/*
 * Puts the Face and Info dialogs on screen and keeps their windows tied to one host. A show call
 * hands dialogs_ a factory that builds the dialog, and dialogs_ calls back into Present to put a
 * window in front. Activation and destruction travel the other way, from the dialog's window
 * through the EventsOf callbacks into dialogs_. Those callbacks hold a pointer to the host, so the
 * dialogs have to go before it does.
 */
#include "platform/win32/win32_dialog_host.h"

#include <commctrl.h>

#include <memory>
#include <utility>

#include "platform/win32/win32_diagnostics.h"
#include "platform/win32/win32_resources.h"

namespace velmorant {
namespace {

void LoadCommonControls() {
  INITCOMMONCONTROLSEX classes{};
  classes.dwSize = sizeof classes;
  classes.dwICC = ICC_STANDARD_CLASSES | ICC_BAR_CLASSES;
  InitCommonControlsEx(&classes);
}

// IsChild covers descendants at any depth but not the window itself, hence the separate
// comparison. Thread messages carry a null window and belong to no dialog.
bool Belongs(HWND dialog, HWND window) {
  return dialog != nullptr && window != nullptr && (window == dialog || IsChild(dialog, window));
}

// A plain top-level window that is never shown, as the owner of windows
// that should have no task-bar button.
UniqueWindow MakeHiddenOwner(HINSTANCE instance) {
  UniqueWindow owner(CreateWindowExW(0, WC_STATICW, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                     instance, nullptr));
  // Not fatal: the null handle is passed on as "no owner" when a dialog is created.
  if (!owner) {
    ReportFailure(L"the dialogs' owner window could not be made; they get task-bar buttons",
                  GetLastError());
  }
  return owner;
}

}  // namespace

Win32DialogHost::Win32DialogHost(HINSTANCE instance, FaceSettings& settings, ClockPreview& preview)
    : Win32DialogHost(instance, settings, preview,
                      {win32_dialog::ResourceIcon(instance, VELMORANT_APP_ICON),
                       win32_dialog::ResourceIcon(instance, VELMORANT_MAKER_ICON)},
                      {}) {}

Win32DialogHost::Win32DialogHost(HINSTANCE instance, FaceSettings& settings, ClockPreview& preview,
                                 Win32DialogIcons icons, Win32DialogHooks hooks)
    : instance_(instance),
      settings_(settings),
      preview_(preview),
      icons_(std::move(icons)),
      hooks_(std::move(hooks)),
      owner_(MakeHiddenOwner(instance)),
      dialogs_([this](DialogKind kind) { Present(kind); }) {
  // The picker is a member, so capturing the host is enough to keep it alive for the callback. An
  // empty launch_web is handed to the Info dialog as it is.
  if (!hooks_.pick_color) {
    hooks_.pick_color = [this](HWND owner, ColorRef initial) {
      return system_picker_(owner, initial);
    };
  }
  LoadCommonControls();
}

// The dialogs go first, without calling back into a host half gone.
Win32DialogHost::~Win32DialogHost() {
  // Destroying an owner window makes the system destroy the windows it owns, so this has to happen
  // before owner_ goes.
  dialogs_.CloseAll();
}

void Win32DialogHost::ShowFaceDialog() {
  dialogs_.ShowFace([this] {
    auto face = std::make_unique<Win32FaceDialog>(instance_, owner_.Get(), settings_, preview_,
                                                  icons_.app, EventsOf(DialogKind::Face),
                                                  hooks_.pick_color);
    // A dialog whose window could not be created is turned into a null pointer, so dialogs_ never
    // receives one without a window.
    if (face->Window() == nullptr) face.reset();
    return face;
  });
}

void Win32DialogHost::ShowInfoDialog(bool use_glass) {
  // The flag is copied into the factory and has an effect only when the factory runs.
  dialogs_.ShowInfo([this, use_glass] {
    auto info = std::make_unique<Win32InfoDialog>(instance_, owner_.Get(), use_glass, icons_.app,
                                                  icons_.maker, EventsOf(DialogKind::Info),
                                                  hooks_.launch_web);
    if (info->Window() == nullptr) info.reset();
    return info;
  });
}

void Win32DialogHost::BringAppToFront() {
  dialogs_.BringToFront();
}

bool Win32DialogHost::IsDialogMessage(MSG& msg) {
  for (const HWND dialog : {FaceDialogWindow() ? FaceDialogWindow()->Window() : nullptr,
                            InfoDialogWindow() ? InfoDialogWindow()->Window() : nullptr}) {
    // The dialog may be gone when this returns; only the local handle is used.
    if (Belongs(dialog, msg.hwnd)) return ::IsDialogMessageW(dialog, &msg) != FALSE;
  }
  return false;
}

// The dialog of this kind must be open, since its pointer is used unchecked.
void Win32DialogHost::Present(DialogKind kind) {
  const HWND window = kind == DialogKind::Face ? FaceDialogWindow()->Window()
                                               : InfoDialogWindow()->Window();
  // The first showing runs the Face dialog's FormShow.
  ShowWindow(window, IsIconic(window) ? SW_RESTORE : SW_SHOW);
  // The zeros are ignored because of the two flags; only the stacking order changes. The system
  // may refuse the foreground request that follows, and the window is then still above ordinary
  // ones.
  SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  SetForegroundWindow(window);
}

win32_dialog::DialogWindowEvents Win32DialogHost::EventsOf(DialogKind kind) {
  win32_dialog::DialogWindowEvents events;
  events.activated = [this, kind] { dialogs_.Activated(kind); };
  events.destroyed = [this, kind] { dialogs_.Destroyed(kind); };
  return events;
}

}  // namespace velmorant
