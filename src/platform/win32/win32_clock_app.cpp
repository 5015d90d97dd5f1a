/*
 * Builds the Windows clock and runs its message loop. Window and tray events arrive through
 * callbacks that forward them to the MainForm, which acts on the window, timers, menu and dialogs
 * through the ports gathered in a Desktop. Run creates the form, pumps messages until WM_QUIT and
 * then takes the parts down in a fixed order. created_ is true from the return of FormCreate to
 * the end of the loop, and the callbacks that test it drop their event at other times.
 */
#include "platform/win32/win32_clock_app.h"

#include <commctrl.h>

#include <memory>

#include "app/dialog_relay.h"
#include "app/main_form.h"
#include "app/renderer_trace.h"
#include "platform/win32/win32_auto_start.h"
#include "platform/win32/win32_bitmaps.h"
#include "platform/win32/win32_clock.h"
#include "platform/win32/win32_clock_timer.h"
#include "platform/win32/win32_clock_window.h"
#include "platform/win32/win32_dialog_host.h"
#include "platform/win32/win32_dialog_system.h"
#include "platform/win32/win32_direct2d.h"
#include "platform/win32/win32_direct2d_gdiplus.h"
#include "platform/win32/win32_gdiplus.h"
#include "platform/win32/win32_popup_menu.h"
#include "platform/win32/win32_registry.h"
#include "platform/win32/win32_resources.h"
#include "platform/win32/win32_system_facts.h"
#include "platform/win32/win32_tray_icon.h"

namespace velmorant {
namespace {

// Direct2D's own canvas, except where Direct2D is emulated and costs far more
// than the dial is worth.
std::unique_ptr<Direct2DApi> MakeDirect2D() {
  if (RunsUnderWine()) return std::make_unique<Win32Direct2DOnGdiPlus>();
  return std::make_unique<Win32Direct2D>();
}

// Every port of the clock, wired to one MainForm. Members are declared in the
// order they are needed, so the form goes before the ports it uses.
class Win32ClockApp {
 public:
  // The callbacks capture this and look up form_ and tray_ when they run, because the window that
  // receives them is made before either exists.
  Win32ClockApp(HINSTANCE instance, SystemFacts& system)
      : instance_(instance),
        system_(system),
        app_icon_(win32_dialog::ResourceIcon(instance, VELMORANT_APP_ICON)(
            ::GetSystemMetrics(SM_CXSMICON))),
        window_(instance,
                {
                    .press = [this](MouseButton b, int32_t x,
                                    int32_t y) { form_->FormMouseDown(b, x, y); },
                    .motion = [this](int32_t x, int32_t y) { form_->FormMouseMove(x, y); },
                    .release = [this](MouseButton b, int32_t x,
                                      int32_t y) { form_->FormMouseUp(b, x, y); },
                    .enter = [this] { form_->FormMouseEnter(); },
                    .leave = [this] { form_->FormMouseLeave(); },
                    .pointer_lost = [this] { form_->FormPointerLost(); },
                    .moved_by_system =
                        [this](WindowPlacement actual) { form_->WMWindowPosChanged(actual); },
                    .paint =
                        [this] {
                          if (created_) form_->WMPaint();
                        },
                    .end_session =
                        [this] {
                          if (created_) form_->WMEndSession();
                        },
                    .time_change =
                        [this] {
                          if (created_) form_->WMTimeChange();
                        },
                    .display_change =
                        [this] {
                          if (created_) form_->WMDisplayChange();
                        },
                    .composition_change =
                        [this] {
                          if (!created_) return;
                          form_->WMDwmCompositionChanged();
                          // Traced once the form has reacted, so that the trace sees its new
                          // state.
                          TraceRenderer(*form_);
                        },
                    .timer =
                        [this] {
                          if (created_) form_->ClockTimerTimer();
                        },
                    .save_timer =
                        [this] {
                          if (created_) form_->SaveTimerTimer();
                        },
                    .show_requested =
                        [this] {
                          if (created_) form_->ShowRequested();
                        },
                    .tray = [this](LPARAM message) { tray_->OnMessage(message); },
                    .taskbar_created = [this] { tray_->Readd(); },
                    .close = [this] { Quit(); },
                }),
        timer_(window_.Handle()),
        save_timer_(window_.Handle(), Win32ClockTimer::kSaveTimerId),
        menu_(window_.Handle()),
        tray_(std::make_unique<Win32TrayIcon>(
            window_.Handle(), app_icon_.Get(),
            TrayIconEvents{
                .press = [this] { form_->TrayIconMouseDown(); },
                .hover = [this] { form_->TrayIconMouseMove(); },
                .release = [this](MouseButton b, int32_t x,
                                  int32_t y) { form_->TrayIconMouseUp(b, x, y); },
                .shown_changed =
                    [this] {
                      if (created_) form_->TrayIconShownChanged();
                    },
            })) {
    // The references to *tray_ and *direct2d_ need both objects to exist by now, and to outlive
    // the form's use of them.
    const Desktop desktop{clock_,   system_, window_,     timer_,   save_timer_,
                          menu_,    *tray_,  registry_,   auto_start_, bitmaps_,
                          gdiplus_, *direct2d_, relay_};
    // The form needs a way to the dialogs, and the dialog host needs the form. The relay breaks
    // the circle: it goes in unattached and gets the host once both are made.
    form_ = std::make_unique<MainForm>(desktop);
    dialogs_ = std::make_unique<Win32DialogHost>(instance_, form_->Model().settings, *form_);
    relay_.Attach(dialogs_.get());
  }

  // The constructor finishes even when the window could not be made, so this must be asked before
  // Run.
  bool Ready() const { return window_.Handle() != nullptr; }

  void Run() {
    form_->FormCreate();
    // Set only after FormCreate has returned: a timer or paint message handled inside it does not
    // reach a half-made form.
    created_ = true;
    TraceRenderer(*form_);
    MSG message{};
    // GetMessageW gives 0 for WM_QUIT and -1 on an error; the comparison ends the loop on both.
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
      // A message that a dialog has taken is already handled and must not be dispatched again.
      if (dialogs_->IsDialogMessage(message)) continue;
      ::TranslateMessage(&message);
      ::DispatchMessageW(&message);
    }
    // The callbacks that test this go quiet before anything is taken down.
    created_ = false;
    // The host refers to the form, so it goes while the form is whole. The relay then drops its
    // pointer before FormDestroy runs, and the tray icon goes last because the form was given a
    // reference to it.
    dialogs_.reset();
    relay_.Attach(nullptr);
    form_->FormDestroy();
    tray_.reset();
  }

 private:
  // An open menu runs its own loop, which would swallow WM_QUIT.
  void Quit() {
    menu_.Dismiss();
    ::PostQuitMessage(0);
  }

  HINSTANCE instance_;
  SystemFacts& system_;
  // Declared before the members that draw with GDI+, so it is constructed before them and
  // destroyed after them.
  GdiPlusSession gdiplus_session_;
  UniqueIcon app_icon_;
  Win32Clock clock_;
  Win32BitmapFactory bitmaps_;
  Win32GdiPlus gdiplus_;
  std::unique_ptr<Direct2DApi> direct2d_ = MakeDirect2D();
  Win32Registry registry_;
  Win32AutoStart auto_start_;
  // Declared before the timers, menu and tray icon, which take its handle when they are made and
  // are destroyed while the window still exists.
  Win32ClockWindow window_;
  Win32ClockTimer timer_;
  Win32ClockTimer save_timer_;
  Win32PopupMenu menu_;
  std::unique_ptr<Win32TrayIcon> tray_;
  DialogRelay relay_;
  bool created_ = false;
  std::unique_ptr<MainForm> form_;
  std::unique_ptr<Win32DialogHost> dialogs_;  // previews on form_, so goes first
};

}  // namespace

void RunWin32Clock(HINSTANCE instance, SystemFacts& system) {
  // The common control classes must be registered before the app is built, since the clock
  // window's constructor creates a tooltip.
  const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX),
                                      ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
  ::InitCommonControlsEx(&controls);
  Win32ClockApp app(instance, system);
  if (app.Ready()) app.Run();
}

}  // namespace velmorant
