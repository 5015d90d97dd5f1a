#include "platform/gtk/x11_clock_surface.h"

#include <cmath>

#include "platform/gtk/x11_window_state.h"

namespace velmorant {

// Drawn straight to the X window: see Draw.
void X11ClockSurface::Prepare() {
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  gtk_widget_set_double_buffered(window_, FALSE);
  G_GNUC_END_IGNORE_DEPRECATIONS
  KeepOutOfWindowSwitcher(window_);
  // A dock, as window managers know panels and desktop widgets: Show
  // Desktop leaves it shown (mutter, KWin, xfwm4, openbox alike), and it is
  // placed where it asks, not where the window manager would put a new
  // window.
  gtk_window_set_type_hint(GTK_WINDOW(window_), GDK_WINDOW_TYPE_HINT_DOCK);
}

void X11ClockSurface::Place(const WindowPlacement& device) {
  GtkWindow* window = GTK_WINDOW(window_);
  // GTK places and sizes in logical pixels; the clock works in the device's.
  // At a scale of 2 a window covers whole logical pixels: an odd side gets a
  // transparent column more, and the place the nearest one up and left.
  const int scale = WidgetScale(window_);
  const LogicalRect logical = ToLogical(device, scale);
  gtk_window_move(window, logical.x, logical.y);
  gtk_window_resize(window, logical.width, logical.height);
  asked_ = {logical.x * scale, logical.y * scale, logical.width * scale, logical.height * scale};
  AwaitSettling();
}

// A configure event tells where the window is at one moment, not where the
// window manager leaves it: KWin reports 0,0 while it puts a new window in its
// frame, and mutter and xfwm4 follow each real event with a synthetic one
// that may come after the next request's answer. So the clock looks once the
// events have stopped, and asks the server itself.
void X11ClockSurface::Configured() {
  AwaitSettling();
}

void X11ClockSurface::AwaitSettling() {
  constexpr guint kQuietMs = 250;
  settling_ = SourceId(g_timeout_add(
      kQuietMs,
      [](gpointer data) {
        auto* self = static_cast<X11ClockSurface*>(data);
        self->settling_.Forget();
        self->Settled();
        return G_SOURCE_REMOVE;
      },
      this));
}

void X11ClockSurface::Settle() {
  if (!settling_) return;
  settling_.Reset();
  Settled();
}

void X11ClockSurface::Settled() {
  GdkWindow* gdk_window = gtk_widget_get_window(window_);
  if (gdk_window == nullptr || !gtk_widget_get_mapped(window_)) return;
  // The place in gtk_window_move's own terms (the frame's corner), so that a
  // window manager's border does not read as a move; both calls ask the
  // server, not GDK's record of past events.
  const int scale = WidgetScale(window_);
  WindowPlacement actual{};
  gtk_window_get_position(GTK_WINDOW(window_), &actual.Fx, &actual.Fy);
  gdk_window_get_geometry(gdk_window, nullptr, nullptr, &actual.Fw, &actual.Fh);
  actual = {actual.Fx * scale, actual.Fy * scale, actual.Fw * scale, actual.Fh * scale};
  if (actual == asked_) return;
  asked_ = actual;
  placed_(actual);
}

// A dock with neither state sits over normal windows; below is what the
// clock is when not On Top.
void X11ClockSurface::SetStayOnTop(bool on_top) {
  gtk_window_set_keep_above(GTK_WINDOW(window_), on_top);
  gtk_window_set_keep_below(GTK_WINDOW(window_), !on_top);
}

// Window coordinates are taken from the pointer's screen position and the
// place the clock was last given: X11 moves windows asynchronously, so an
// event's own window coordinates may still refer to the previous place.
WindowPoint X11ClockSurface::PointerAt(PointerStep, const PointerSample& sample,
                                       const WindowPlacement& placement) {
  const int scale = WidgetScale(window_);
  return {static_cast<int32_t>(std::floor(sample.x_root * scale)) - placement.Fx,
          static_cast<int32_t>(std::floor(sample.y_root * scale)) - placement.Fy};
}

void X11ClockSurface::Reshape(const ShownFrame& frame, const FrameChanges& changes,
                              bool rebuild) {
  ReshapeFor(window_, shape_, frame, changes, rebuild);
}

void X11ClockSurface::Show(const ShownFrame& frame, const FrameUpdate& update) {
  // A new size or a first showing goes through GTK, which sizes the window
  // first; everything else is put in place at once.
  if (update.first || update.resized) {
    gtk_widget_queue_draw(window_);
  } else if (update.whole) {
    FrameChanges all;
    all.MarkAll();
    if (!PutNow(frame, all, ShmFit::Exact)) gtk_widget_queue_draw(window_);
  } else if (!update.changes.None() && !PutNow(frame, update.changes, ShmFit::Exact)) {
    PaintNow(frame, update.changes);
  }
}

bool X11ClockSurface::PutNow(const ShownFrame& frame, const FrameChanges& changes, ShmFit fit) {
  if (shm_refused_) return false;
  GdkWindow* gdk_window = gtk_widget_get_window(window_);
  if (gdk_window == nullptr) return false;
  const int32_t side = frame.placement.Fw;
  // While the user drags the size the memory only grows; the next tick
  // gives back what a smaller dial does not need.
  const bool fits = shm_ && shm_->Window() == gdk_window &&
                    (fit == ShmFit::Exact ? shm_->Capacity() == side : shm_->Capacity() >= side);
  if (!fits) {
    shm_.reset();
    shm_ = ShmPresenter::Create(gdk_window, side);
    // Once refused, always: the display will not change its mind.
    shm_refused_ = !shm_;
    if (!shm_) return false;
  }
  shm_->Put(frame.bitmap, side, static_cast<uint32_t>(frame.total_alpha), changes);
  return true;
}

// A tick repaints its few rectangles at once rather than through GTK's frame
// clock, which would wake the program a second time for every tick.
void X11ClockSurface::PaintNow(const ShownFrame& frame, const FrameChanges& changes) {
  GdkWindow* gdk_window = gtk_widget_get_window(window_);
  if (gdk_window == nullptr) return;
  const int scale = WidgetScale(window_);
  const CairoRegionPtr region(cairo_region_create());
  for (const PixelRect& r : changes) {
    const LogicalRect l = ToLogical({r.left, r.top, r.width, r.height}, scale);
    const cairo_rectangle_int_t rect{l.x, l.y, l.width, l.height};
    cairo_region_union_rectangle(region.get(), &rect);
  }
  GdkDrawingContext* context = gdk_window_begin_draw_frame(gdk_window, region.get());
  PaintFrame(gdk_drawing_context_get_cairo_context(context), frame, scale);
  gdk_window_end_draw_frame(gdk_window, context);
}

// The window draws straight to X11, not to a buffer of GDK's, so that the
// dial goes up through the same shared memory as a tick; cairo would upload
// it through a pool of its own, most of a megabyte kept for good.
void X11ClockSurface::Draw(cairo_t* cr, const ShownFrame& frame) {
  // Past the dial's square (a column and a row more at an odd side and a
  // double scale) the window is transparent.
  const int scale = WidgetScale(window_);
  const double device_scale = scale;
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  cairo_rectangle(cr, 0, 0, gtk_widget_get_allocated_width(window_),
                  gtk_widget_get_allocated_height(window_));
  cairo_rectangle(cr, 0, 0, frame.placement.Fw / device_scale,
                  frame.placement.Fh / device_scale);
  cairo_fill(cr);
  cairo_surface_flush(cairo_get_target(cr));
  FrameChanges all;
  all.MarkAll();
  if (!PutNow(frame, all, ShmFit::AtLeast)) PaintFrame(cr, frame, scale);
}

}  // namespace velmorant
