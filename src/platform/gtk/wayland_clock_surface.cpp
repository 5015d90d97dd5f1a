#include "platform/gtk/wayland_clock_surface.h"

#include <gdk/gdkwayland.h>
#include <gtk-layer-shell.h>
#include <wayland-client.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/gtk/gtk_system_facts.h"

namespace velmorant {
namespace {

// With VELMORANT_TRACE set, says on stderr where the surface went.
void TraceOutput(const char* what) {
  if (std::getenv("VELMORANT_TRACE") != nullptr) {
    std::fprintf(stderr, "velmorant: surface %s\n", what);
  }
}

// GTK commits a surface only when the compositor has said the last frame was
// shown, and a compositor says nothing for a surface outside every output.
// An output that shrank under the clock leaves it there, waiting for a frame
// that never comes, with its new margins never sent: commit them here, which
// brings the surface back into view and GTK's frames with it.
bool CommitMargins(GtkWidget* window) {
  GdkWindow* gdk_window = gtk_widget_get_window(window);
  if (gdk_window == nullptr || !gtk_widget_get_mapped(window)) return false;
  wl_surface* surface = gdk_wayland_window_get_wl_surface(gdk_window);
  if (surface == nullptr) return false;
  wl_surface_commit(surface);
  return true;
}

}  // namespace

void WaylandClockSurface::Prepare() {
  GtkWindow* window = GTK_WINDOW(window_);
  // sway's socket is in the environment of every program of its session.
  const char* sway = std::getenv("SWAYSOCK");
  if (sway != nullptr && *sway != '\0') grab_origin_ = GrabOrigin::Pressed;
  gtk_layer_init_for_window(window);
  // KWin classes a layer surface by its namespace, and would keep a "dock"
  // through Show Desktop, but over every window whatever its layer: a name
  // of its own keeps the clock a normal window, below windows when not On Top
  // (and then hidden by Show Desktop there).
  gtk_layer_set_namespace(window, "velmorant");
  // The margins are the place: from the output's top left corner, whatever
  // panels reserve, as the clock clamps itself to the whole output.
  gtk_layer_set_anchor(window, GTK_LAYER_SHELL_EDGE_LEFT, TRUE);
  gtk_layer_set_anchor(window, GTK_LAYER_SHELL_EDGE_TOP, TRUE);
  gtk_layer_set_exclusive_zone(window, -1);
  gtk_layer_set_keyboard_mode(window, GTK_LAYER_SHELL_KEYBOARD_MODE_NONE);
  display_ = gtk_widget_get_display(window_);
  output_ = PrimaryMonitor(display_);
  if (output_ != nullptr) gtk_layer_set_monitor(window, output_);
  SetStayOnTop(false);
  g_signal_connect(display_, "monitor-added", G_CALLBACK(OnMonitorAdded), this);
  g_signal_connect(display_, "monitor-removed", G_CALLBACK(OnMonitorRemoved), this);
  // Connected before the clock window's own handler, which would end the
  // program: a layer surface is closed only by the compositor, when its
  // output goes.
  g_signal_connect(window_, "delete-event", G_CALLBACK(OnClosed), this);
  g_signal_connect(window_, "enter-notify-event", G_CALLBACK(OnEnter), this);
  buffers_ = WaylandShmBuffers::Create(display_);
  if (!buffers_) TraceOutput("drawn through GTK's buffers");
}

// The window is gone by now, and its handlers with it.
WaylandClockSurface::~WaylandClockSurface() {
  if (display_ != nullptr) g_signal_handlers_disconnect_by_data(display_, this);
}

void WaylandClockSurface::OnMonitorAdded(GdkDisplay*, GdkMonitor*, gpointer self) {
  static_cast<WaylandClockSurface*>(self)->FollowOutputs(nullptr);
}

void WaylandClockSurface::OnMonitorRemoved(GdkDisplay*, GdkMonitor* monitor, gpointer self) {
  static_cast<WaylandClockSurface*>(self)->FollowOutputs(monitor);
}

gboolean WaylandClockSurface::OnClosed(GtkWidget*, GdkEvent*, gpointer data) {
  auto* self = static_cast<WaylandClockSurface*>(data);
  if (gtk_widget_get_visible(self->window_)) {
    gtk_widget_hide(self->window_);
    self->lost_ = true;
    TraceOutput("closed by the compositor");
  }
  return TRUE;
}

gboolean WaylandClockSurface::OnEnter(GtkWidget*, GdkEvent*, gpointer data) {
  auto* self = static_cast<WaylandClockSurface*>(data);
  self->measured_from_ = self->taken_;
  return FALSE;
}

// gtk-layer-shell maps the surface on the output it was given when it was
// shown; an output it keeps after the output went would be a dangling one.
void WaylandClockSurface::FollowOutputs(GdkMonitor* gone) {
  if (output_ == gone) output_ = nullptr;
  GdkMonitor* next = PrimaryMonitor(display_);
  if (next == gone) next = nullptr;
  if (next == nullptr) {
    if (gtk_widget_get_visible(window_)) {
      gtk_widget_hide(window_);
      lost_ = true;
      TraceOutput("hidden: no output");
    }
    return;
  }
  if (next != output_) {
    output_ = next;
    gtk_layer_set_monitor(GTK_WINDOW(window_), output_);
    TraceOutput("moved to another output");
  }
  if (lost_) {
    lost_ = false;
    gtk_widget_show(window_);
    TraceOutput("shown again");
  }
}

void WaylandClockSurface::Place(const WindowPlacement& device) {
  GtkWindow* window = GTK_WINDOW(window_);
  const LogicalRect logical = ToLogical(device, WidgetScale(window_));
  GdkRectangle output{};
  if (output_ != nullptr) gdk_monitor_get_geometry(output_, &output);
  if (!placed_ || placed_->x != logical.x || placed_->y != logical.y) {
    gtk_layer_set_margin(window, GTK_LAYER_SHELL_EDGE_LEFT, logical.x - output.x);
    gtk_layer_set_margin(window, GTK_LAYER_SHELL_EDGE_TOP, logical.y - output.y);
    if (placed_ && CommitMargins(window_)) {
      AwaitTaken(device);
    } else {
      // Mapped later, the surface comes up where it was put.
      unconfirmed_.clear();
      taken_ = device;
    }
  }
  if (!placed_ || placed_->width != logical.width || placed_->height != logical.height) {
    // A layer surface takes the window's requested size: the request, not
    // only the default, must shrink for a smaller dial.
    gtk_widget_set_size_request(window_, logical.width, logical.height);
    gtk_window_resize(window, logical.width, logical.height);
  }
  placed_ = logical;
}

// The compositor answers a round trip after it has handled every request
// before it, the commit of the new margins among them; events it sent
// before the answer were measured from the place before.
void WaylandClockSurface::AwaitTaken(const WindowPlacement& device) {
  GdkWindow* gdk_window = gtk_widget_get_window(window_);
  wl_display* display = gdk_wayland_display_get_wl_display(gdk_window_get_display(gdk_window));
  static const wl_callback_listener listener{OnTaken};
  wl_callback* sync = wl_display_sync(display);
  wl_callback_add_listener(sync, &listener, this);
  unconfirmed_.push_back({CallbackPtr(sync), device});
}

void WaylandClockSurface::OnTaken(void* data, wl_callback* callback, uint32_t) {
  auto* self = static_cast<WaylandClockSurface*>(data);
  auto& queue = self->unconfirmed_;
  while (!queue.empty()) {
    const bool this_one = queue.front().sync.get() == callback;
    self->taken_ = queue.front().place;
    queue.pop_front();
    if (this_one) break;
  }
}

// The bottom layer keeps the clock on the desktop under ordinary windows, as
// an X11 window that is not kept above ends up; the top layer would hold it
// over every window, On Top in all but name.
//
// KWin 5.27 takes a new layer with the commit but restacks the surface only
// when it is next activated or deactivated: mapped anew, the surface goes
// into its layer at once, on every compositor.
void WaylandClockSurface::SetStayOnTop(bool on_top) {
  GtkWindow* window = GTK_WINDOW(window_);
  const GtkLayerShellLayer layer =
      on_top ? GTK_LAYER_SHELL_LAYER_OVERLAY : GTK_LAYER_SHELL_LAYER_BOTTOM;
  const bool remap = gtk_widget_get_mapped(window_) && gtk_layer_get_layer(window) != layer;
  if (remap) gtk_widget_hide(window_);
  gtk_layer_set_layer(window, layer);
  if (!remap) return;
  gtk_widget_show(window_);
  // GTK draws the new mapping whole; the clock's own buffers missed it.
  FrameChanges all;
  all.MarkAll();
  if (buffers_) buffers_->Missed(all);
}

// Wayland tells no position on the screen, only one on the surface, and the
// clock moves its surface under a held button. The place the compositor
// measured from, plus that position, is where the pointer is; measured from
// the clock's newest place, the surface's own moves would feed back into the
// drag (halving it on KWin, where every event is measured afresh).
WindowPoint WaylandClockSurface::PointerAt(PointerStep step, const PointerSample& sample,
                                           const WindowPlacement& placement) {
  const int scale = WidgetScale(window_);
  const WindowPoint on_surface{static_cast<int32_t>(std::floor(sample.x * scale)),
                               static_cast<int32_t>(std::floor(sample.y * scale))};
  if (step == PointerStep::Press && !pressed_at_) pressed_at_ = taken_;
  if (step == PointerStep::Motion) {
    measured_from_ = grab_origin_ == GrabOrigin::Pressed && pressed_at_ ? *pressed_at_ : taken_;
  }
  if (step == PointerStep::Release) pressed_at_.reset();
  return {on_surface.x + measured_from_.Fx - placement.Fx,
          on_surface.y + measured_from_.Fy - placement.Fy};
}

void WaylandClockSurface::Reshape(const ShownFrame& frame, const FrameChanges& changes,
                                  bool rebuild) {
  ReshapeFor(window_, shape_, frame, changes, rebuild);
}

// A new size must come through GTK, which answers the compositor's configure
// with a buffer of that size; so does the first frame of a mapping.
void WaylandClockSurface::Show(const ShownFrame& frame, const FrameUpdate& update) {
  FrameChanges all;
  all.MarkAll();
  const FrameChanges& changes = update.whole ? all : update.changes;
  const bool gtk_draws = update.first || update.resized || !buffers_;
  if (!gtk_draws) {
    GdkWindow* gdk_window = gtk_widget_get_window(window_);
    wl_surface* surface =
        gdk_window != nullptr ? gdk_wayland_window_get_wl_surface(gdk_window) : nullptr;
    if (buffers_->Present(surface, WidgetScale(window_), frame.bitmap, frame.placement.Fw,
                          static_cast<uint32_t>(frame.total_alpha), changes)) {
      gtk_behind_ = gtk_behind_ || !changes.None();
      return;
    }
  } else if (buffers_) {
    buffers_->Missed(all);
  }
  if (gtk_draws || gtk_behind_ || changes.All()) {
    gtk_widget_queue_draw(window_);
    return;
  }
  const int scale = WidgetScale(window_);
  for (const PixelRect& r : changes) {
    const LogicalRect l = ToLogical({r.left, r.top, r.width, r.height}, scale);
    gtk_widget_queue_draw_area(window_, l.x, l.y, l.width, l.height);
  }
}

void WaylandClockSurface::Draw(cairo_t* cr, const ShownFrame& frame) {
  const int scale = WidgetScale(window_);
  PaintFrame(cr, frame, scale);
  GdkRectangle clip{};
  const bool whole = gdk_cairo_get_clip_rectangle(cr, &clip) == FALSE ||
                     (clip.x <= 0 && clip.y <= 0 &&
                      clip.x + clip.width >= gtk_widget_get_allocated_width(window_) &&
                      clip.y + clip.height >= gtk_widget_get_allocated_height(window_));
  if (whole) {
    gtk_behind_ = false;
  } else if (gtk_behind_) {
    // Outside the clip GTK's buffer still shows an older frame.
    gtk_widget_queue_draw(window_);
  }
}

}  // namespace velmorant
