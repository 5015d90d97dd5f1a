#include "platform/gtk/gtk_clock_app.h"

#include <glib-unix.h>
#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "app/dialog_relay.h"
#include "app/main_form.h"
#include "app/renderer_trace.h"
#include "platform/cairo/cairo_bitmap_factory.h"
#include "platform/cairo/cairo_direct2d.h"
#include "platform/cairo/cairo_gdiplus.h"
#include "platform/gtk/gtk_clock_timer.h"
#include "platform/gtk/gtk_clock_window.h"
#include "platform/gtk/gtk_color_box.h"
#include "platform/gtk/gtk_dialog_host.h"
#include "platform/gtk/gtk_display_loss.h"
#include "platform/gtk/gtk_icons.h"
#include "platform/gtk/gtk_popup_menu.h"
#include "platform/gtk/gtk_system_facts.h"
#include "platform/gtk/gtk_tray_chooser.h"
#include "platform/gtk/x11_window_state.h"
#include "platform/linux/autostart_file.h"
#include "platform/linux/file_registry.h"
#include "platform/linux/time_change_watch.h"
#include "platform/linux/zone_change_watch.h"
#include "platform/posix/system_clock.h"

namespace velmorant {
namespace {

// The Info dialog draws its icons at 32 logical pixels; at double scale and
// more they are drawn from a larger file, at the device's pixels.
int IconPixels() {
  GdkWindow* root = gdk_get_default_root_window();
  return root != nullptr && gdk_window_get_scale_factor(root) > 1 ? 128 : 48;
}

// Every port of the clock, wired to one MainForm. Members are declared in the
// order they are needed, so the form goes before the ports it uses.
class GtkClockApp {
 public:
  GtkClockApp(SystemFacts& system, GtkSessionSignals& signals, const LockFileInstance& lock)
      : system_(system),
        signals_(signals),
        lock_(lock),
        app_icon_(LoadAppIcon(IconPixels())),
        maker_icon_(LoadMakerIcon(IconPixels())),
        window_({
            .press =
                [this](MouseButton b, int32_t x, int32_t y) {
                  dialogs_->ClockPressed();
                  form_->FormMouseDown(b, x, y);
                },
            .motion = [this](int32_t x, int32_t y) { form_->FormMouseMove(x, y); },
            .release = [this](MouseButton b, int32_t x, int32_t y) { form_->FormMouseUp(b, x, y); },
            .enter = [this] { form_->FormMouseEnter(); },
            .leave = [this] { form_->FormMouseLeave(); },
            .pointer_lost = [this] { form_->FormPointerLost(); },
            .moved_by_system = [this](WindowPlacement actual) {
              form_->WMWindowPosChanged(actual);
            },
            .close = [this] {
              menu_.Dismiss();
              CancelOpenColorChooser();
              gtk_main_quit();
            },
        }),
        timer_([this] { form_->ClockTimerTimer(); }),
        save_timer_([this] { form_->SaveTimerTimer(); }),
        tray_(app_icon_.get(), menu_,
              {
                  .press = [this] { form_->TrayIconMouseDown(); },
                  .hover = [this] { form_->TrayIconMouseMove(); },
                  .release = [this](MouseButton b, int32_t x,
                                    int32_t y) { form_->TrayIconMouseUp(b, x, y); },
                  .shown_changed = [this] { form_->TrayIconShownChanged(); },
              },
              [this](MenuItem item) { form_->MenuCommand(item); }),
        registry_(FileRegistry::FromEnvironment()),
        auto_start_(AutoStartFile::FromEnvironment()) {
    SetDefaultWindowIcon();
    const Desktop desktop{clock_,       system_, window_,     timer_,   save_timer_,
                          menu_,        tray_,   registry_,   auto_start_, bitmaps_,
                          gdiplus_,     direct2d_, relay_};
    form_ = std::make_unique<MainForm>(desktop);
    dialogs_ = std::make_unique<GtkDialogHost>(form_->Model().settings, *form_, app_icon_.get(),
                                               maker_icon_.get(),
                                               [this] { return form_->Language(); },
                                               ActivateForUser);
    relay_.Attach(dialogs_.get());
  }

  void Run() {
    form_->FormCreate();
    TraceRenderer(*form_);
    GdkScreen* screen = gdk_screen_get_default();
    g_signal_connect(screen, "size-changed", G_CALLBACK(OnDisplayChanged), this);
    g_signal_connect(screen, "monitors-changed", G_CALLBACK(OnDisplayChanged), this);
    WatchMonitors();
    g_signal_connect(screen, "composited-changed", G_CALLBACK(OnCompositedChanged), this);
    guint time_source = 0;
    if (time_watch_.Fd() >= 0) {
      time_source = g_unix_fd_add(time_watch_.Fd(), G_IO_IN, OnTimeSet, this);
    }
    guint zone_source = 0;
    if (zone_watch_.Fd() >= 0) {
      zone_source = g_unix_fd_add(zone_watch_.Fd(), G_IO_IN, OnZoneChanged, this);
    }
    // Another start of the program asks this one to show its clock.
    std::vector<guint> show_requests;
    for (const int socket : lock_.ShowRequestSockets()) {
      show_requests.push_back(g_unix_fd_add(socket, G_IO_IN, OnShowRequest, this));
    }
    // A session that ends by closing the display gives no signal.
    SaveBeforeDisplayLoss([this] { form_->WMEndSession(); });
    // A signal that came while the window was made waits in the loop for this.
    signals_.SetHandler([this] { SessionEnd(); });
    gtk_main();
    window_.SettlePlacement();
    signals_.SetHandler(nullptr);
    SaveBeforeDisplayLoss(nullptr);
    for (const guint source : show_requests) g_source_remove(source);
    if (time_source != 0) g_source_remove(time_source);
    if (zone_source != 0) g_source_remove(zone_source);
    g_signal_handlers_disconnect_by_data(screen, this);
    UnwatchMonitors();
    dialogs_.reset();
    relay_.Attach(nullptr);
    form_->FormDestroy();
  }

 private:
  static void OnDisplayChanged(GdkScreen*, gpointer self) {
    static_cast<GtkClockApp*>(self)->DisplayChanged();
  }
  // GDK's Wayland backend keeps the screen's signals for the outputs it knew
  // at start: an output resized, added or removed shows only on the display
  // and the monitors. One change arrives as several signals, and a monitor's
  // width and height can come one after the other, so the clock follows once
  // they have all been handled.
  void DisplayChanged() {
    if (display_change_ == 0) display_change_ = g_idle_add(OnDisplayChangeIdle, this);
  }
  static gboolean OnDisplayChangeIdle(gpointer data) {
    auto* self = static_cast<GtkClockApp*>(data);
    self->display_change_ = 0;
    // With no output at all there is no screen to fit: the clock keeps its
    // place until one comes.
    if (PrimaryMonitor(gdk_display_get_default()) != nullptr) self->form_->WMDisplayChange();
    return G_SOURCE_REMOVE;
  }
  void WatchMonitors() {
    GdkDisplay* display = gdk_display_get_default();
    g_signal_connect(display, "monitor-added", G_CALLBACK(OnMonitorAdded), this);
    g_signal_connect(display, "monitor-removed", G_CALLBACK(OnMonitorRemoved), this);
    for (int i = 0, n = gdk_display_get_n_monitors(display); i < n; ++i) {
      WatchMonitor(gdk_display_get_monitor(display, i));
    }
  }
  void UnwatchMonitors() {
    GdkDisplay* display = gdk_display_get_default();
    g_signal_handlers_disconnect_by_data(display, this);
    for (int i = 0, n = gdk_display_get_n_monitors(display); i < n; ++i) {
      g_signal_handlers_disconnect_by_data(gdk_display_get_monitor(display, i), this);
    }
    if (display_change_ != 0) g_source_remove(std::exchange(display_change_, 0));
  }
  void WatchMonitor(GdkMonitor* monitor) {
    g_signal_connect(monitor, "notify::geometry", G_CALLBACK(OnMonitorChanged), this);
    g_signal_connect(monitor, "notify::scale-factor", G_CALLBACK(OnMonitorChanged), this);
  }
  static void OnMonitorAdded(GdkDisplay*, GdkMonitor* monitor, gpointer data) {
    auto* self = static_cast<GtkClockApp*>(data);
    self->WatchMonitor(monitor);
    self->DisplayChanged();
  }
  static void OnMonitorRemoved(GdkDisplay*, GdkMonitor* monitor, gpointer data) {
    auto* self = static_cast<GtkClockApp*>(data);
    g_signal_handlers_disconnect_by_data(monitor, self);
    self->DisplayChanged();
  }
  static void OnMonitorChanged(GdkMonitor*, GParamSpec*, gpointer self) {
    static_cast<GtkClockApp*>(self)->DisplayChanged();
  }
  static void OnCompositedChanged(GdkScreen*, gpointer data) {
    auto* self = static_cast<GtkClockApp*>(data);
    self->form_->WMDwmCompositionChanged();
    TraceRenderer(*self->form_);
  }
  void TimeChanged(const char* what) {
    form_->WMTimeChange();
    if (std::getenv("VELMORANT_TRACE") != nullptr) {
      std::fprintf(stderr, "velmorant: %s changed, redrawn\n", what);
    }
  }
  static gboolean OnShowRequest(gint socket, GIOCondition, gpointer data) {
    auto* self = static_cast<GtkClockApp*>(data);
    if (self->lock_.TakeShowRequest(socket)) self->form_->ShowRequested();
    return G_SOURCE_CONTINUE;
  }

  static gboolean OnTimeSet(gint, GIOCondition, gpointer data) {
    auto* self = static_cast<GtkClockApp*>(data);
    if (self->time_watch_.Consume()) self->TimeChanged("time");
    return G_SOURCE_CONTINUE;
  }
  // A new time zone moves the hands as a new time does.
  static gboolean OnZoneChanged(gint, GIOCondition, gpointer data) {
    auto* self = static_cast<GtkClockApp*>(data);
    if (self->zone_watch_.Consume()) self->TimeChanged("zone");
    return G_SOURCE_CONTINUE;
  }
  // The session is ending (or the user interrupted us): keep the settings,
  // then leave as Exit does.
  void SessionEnd() {
    window_.SettlePlacement();
    form_->WMEndSession();
    menu_.Dismiss();
    CancelOpenColorChooser();
    gtk_main_quit();
  }

  SystemFacts& system_;
  GtkSessionSignals& signals_;
  const LockFileInstance& lock_;
  SystemClock clock_;
  PixbufPtr app_icon_;
  PixbufPtr maker_icon_;
  CairoBitmapFactory bitmaps_;
  CairoGdiPlus gdiplus_;
  CairoDirect2D direct2d_;
  TimeChangeWatch time_watch_;
  ZoneChangeWatch zone_watch_;
  GtkClockWindow window_;
  GtkClockTimer timer_;
  GtkClockTimer save_timer_;
  GtkPopupMenu menu_;
  GtkTrayChooser tray_;
  FileRegistry registry_;
  AutoStartFile auto_start_;
  DialogRelay relay_;
  std::unique_ptr<MainForm> form_;
  std::unique_ptr<GtkDialogHost> dialogs_;  // previews on form_, so goes first
  guint display_change_ = 0;
};

}  // namespace

void RunGtkClock(SystemFacts& system, GtkSessionSignals& signals, const LockFileInstance& lock) {
  GtkClockApp app(system, signals, lock);
  app.Run();
}

}  // namespace velmorant
