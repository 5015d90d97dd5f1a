#include "platform/gtk/gtk_clock_window.h"

#include <algorithm>
#include <cmath>

#include "platform/gtk/gtk_text.h"

namespace velmorant {
namespace {

MouseButton ButtonOf(const GdkEventButton* event) {
  switch (event->button) {
    case 1:
      return MouseButton::Left;
    case 3:
      return MouseButton::Right;
    default:
      return MouseButton::Middle;
  }
}

}  // namespace

GtkClockWindow::GtkClockWindow(ClockWindowEvents events) : events_(std::move(events)) {
  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  g_object_ref_sink(window_);
  GtkWindow* window = GTK_WINDOW(window_);
  gtk_window_set_decorated(window, FALSE);
  gtk_window_set_resizable(window, TRUE);
  gtk_window_set_skip_taskbar_hint(window, TRUE);
  gtk_window_set_skip_pager_hint(window, TRUE);
  // A click activates the clock (raising it and deactivating the Info
  // dialog, as on Windows), but it takes no focus when it appears.
  gtk_window_set_focus_on_map(window, FALSE);
  // A desktop clock shows on every workspace.
  gtk_window_stick(window);
  gtk_window_set_gravity(window, GDK_GRAVITY_NORTH_WEST);
  gtk_widget_set_app_paintable(window_, TRUE);
  // Drawn straight to the X window: see OnDraw.
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  gtk_widget_set_double_buffered(window_, FALSE);
  G_GNUC_END_IGNORE_DEPRECATIONS
  gtk_widget_add_events(window_, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK |
                                     GDK_POINTER_MOTION_MASK | GDK_ENTER_NOTIFY_MASK |
                                     GDK_LEAVE_NOTIFY_MASK);
  g_signal_connect(window_, "draw", G_CALLBACK(OnDraw), this);
  g_signal_connect(window_, "button-press-event", G_CALLBACK(OnButtonPress), this);
  g_signal_connect(window_, "button-release-event", G_CALLBACK(OnButtonRelease), this);
  g_signal_connect(window_, "motion-notify-event", G_CALLBACK(OnMotion), this);
  g_signal_connect(window_, "enter-notify-event", G_CALLBACK(OnEnter), this);
  g_signal_connect(window_, "leave-notify-event", G_CALLBACK(OnLeave), this);
  g_signal_connect(window_, "delete-event", G_CALLBACK(OnDelete), this);
  g_signal_connect(window_, "configure-event", G_CALLBACK(OnConfigure), this);
  g_signal_connect(window_, "query-tooltip", G_CALLBACK(OnQueryTooltip), this);

  GdkDisplay* display = gtk_widget_get_display(window_);
  hand_ = gdk_cursor_new_for_display(display, GDK_HAND2);
  size_all_ = gdk_cursor_new_for_display(display, GDK_FLEUR);
}

GtkClockWindow::~GtkClockWindow() {
  hint_expiry_.Cancel();
  g_signal_handlers_disconnect_by_data(window_, this);
  gtk_widget_destroy(window_);
  g_object_unref(window_);
  g_object_unref(hand_);
  g_object_unref(size_all_);
}

// Per-pixel alpha needs the screen's RGBA visual, set before the window is
// realised.
void GtkClockWindow::MakeLayered() {
  GdkScreen* screen = gtk_widget_get_screen(window_);
  if (GdkVisual* visual = gdk_screen_get_rgba_visual(screen)) {
    gtk_widget_set_visual(window_, visual);
  }
}

void GtkClockWindow::SetCaption(std::u16string_view caption) {
  gtk_window_set_title(GTK_WINDOW(window_), ToUtf8(caption).c_str());
}

void GtkClockWindow::Show() {
  visible_ = true;
  // The window appears with its first frame, in place, never empty or at 0, 0.
  if (presented_) {
    ApplyPlacement();
    gtk_widget_show(window_);
    mapped_ = true;
  }
}

void GtkClockWindow::Hide() {
  visible_ = false;
  if (mapped_) gtk_widget_hide(window_);
  mapped_ = false;
}

void GtkClockWindow::SetStayOnTop(bool on_top) {
  on_top_ = on_top;
  gtk_window_set_keep_above(GTK_WINDOW(window_), on_top);
}

void GtkClockWindow::SetCursor(PointerCursor cursor) {
  if (GdkWindow* gdk_window = gtk_widget_get_window(window_)) {
    gdk_window_set_cursor(gdk_window, cursor == PointerCursor::Hand ? hand_ : size_all_);
  }
}

void GtkClockWindow::SetHint(std::u16string_view hint) {
  hint_ = GtkText(hint);
  hint_expiry_.Cancel();
  gtk_widget_set_has_tooltip(window_, !hint_.empty());
  if (hint_.empty()) gtk_widget_trigger_tooltip_query(window_);
}

// The hint goes after a few seconds, until the next entry builds a new one.
gboolean GtkClockWindow::OnQueryTooltip(GtkWidget*, gint, gint, gboolean, GtkTooltip* tooltip,
                                        gpointer data) {
  auto* self = static_cast<GtkClockWindow*>(data);
  if (self->hint_.empty()) return FALSE;
  gtk_tooltip_set_text(tooltip, self->hint_.c_str());
  self->hint_expiry_.Shown();
  return TRUE;
}

void GtkClockWindow::HideHint() {
  gtk_widget_set_has_tooltip(window_, FALSE);
  gtk_widget_trigger_tooltip_query(window_);
}

// The surface is a view of the frame's memory: it goes before the memory
// does, and the window keeps the memory for as long as it shows it.
void GtkClockWindow::TakeFrame(std::shared_ptr<const OwnedBitmap> frame) {
  if (frame == frame_owner_) return;
  frame_surface_ = nullptr;
  frame_owner_ = std::move(frame);
  frame_ = frame_owner_ ? frame_owner_->View() : PixelBitmap{};
  if (!frame_.Empty()) {
    frame_surface_ = WrapPixels(frame_.Pixels(), frame_.Side(), frame_.Side(), frame_.Stride());
  }
}

void GtkClockWindow::ApplyPlacement() {
  GtkWindow* window = GTK_WINDOW(window_);
  // GTK places and sizes in logical pixels; the clock works in the device's.
  // At a scale of 2 a window covers whole logical pixels: an odd side gets a
  // transparent column more, and the place the nearest one up and left.
  const int scale = Scale();
  const LogicalRect logical = ToLogical(placement_, scale);
  gtk_window_move(window, logical.x, logical.y);
  gtk_window_resize(window, logical.width, logical.height);
  pending_.push_back(
      {logical.x * scale, logical.y * scale, logical.width * scale, logical.height * scale});
  // Requests GTK merged or the window manager ignored are never answered.
  constexpr size_t kMostPending = 32;
  if (pending_.size() > kMostPending) pending_.pop_front();
}

gboolean GtkClockWindow::OnConfigure(GtkWidget*, GdkEventConfigure* event, gpointer data) {
  auto* self = static_cast<GtkClockWindow*>(data);
  if (!self->mapped_) return FALSE;
  // The place in gtk_window_move's own terms (the frame's corner), so that a
  // window manager's border does not read as a move.
  const int scale = self->Scale();
  WindowPlacement actual{0, 0, event->width * scale, event->height * scale};
  gtk_window_get_position(GTK_WINDOW(self->window_), &actual.Fx, &actual.Fy);
  actual.Fx *= scale;
  actual.Fy *= scale;
  // The answer to a request also answers the ones before it; a place the
  // window manager pins the window to is reported even if it was asked for
  // once, long ago.
  std::deque<WindowPlacement>& pending = self->pending_;
  const auto answered = std::find(pending.begin(), pending.end(), actual);
  if (answered != pending.end()) {
    pending.erase(pending.begin(), answered + 1);
    return FALSE;
  }
  self->placement_ = actual;
  self->events_.moved_by_system(actual);
  return FALSE;
}

void GtkClockWindow::Present(const Presentation& p) {
  const bool moved = p.placement.Fx != placement_.Fx || p.placement.Fy != placement_.Fy;
  const bool resized = p.placement.Fw != placement_.Fw || p.placement.Fh != placement_.Fh;
  const bool faded = p.total_alpha != total_alpha_;
  const bool presented_before = presented_;
  const bool whole = !presented_ || resized || faded || p.changes.All() || p.frame != frame_owner_;
  placement_ = p.placement;
  TakeFrame(p.frame);
  total_alpha_ = p.total_alpha;
  presented_ = true;
  // The renderers wrote the memory behind cairo's back.
  if (frame_surface_) cairo_surface_mark_dirty(frame_surface_.get());

  const bool newly_mapped = visible_ && !mapped_;
  if (newly_mapped) {
    Show();
  } else if (moved || resized) {
    ApplyPlacement();
  }
  // A render can change the dial's outline; a tick of the second hand or a
  // move cannot.
  if (p.changes.All() || resized) {
    shape_.Rebuild(window_, frame_, placement_.Fw, Scale());
  } else if (!p.changes.None()) {
    shape_.Update(window_, frame_, placement_.Fw, Scale(), p.changes);
  }
  if (!mapped_) return;
  // A new size or a first showing goes through GTK, which sizes the window
  // first; everything else is put in place at once.
  if (!presented_before || newly_mapped || resized) {
    gtk_widget_queue_draw(window_);
  } else if (whole) {
    FrameChanges all;
    all.MarkAll();
    if (!PutNow(all, ShmFit::Exact)) gtk_widget_queue_draw(window_);
  } else if (!p.changes.None() && !PutNow(p.changes, ShmFit::Exact)) {
    PaintNow(p.changes);
  }
}

bool GtkClockWindow::PutNow(const FrameChanges& changes, ShmFit fit) {
  if (shm_refused_) return false;
  GdkWindow* gdk_window = gtk_widget_get_window(window_);
  if (gdk_window == nullptr) return false;
  const int32_t side = placement_.Fw;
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
  shm_->Put(frame_, side, static_cast<uint32_t>(total_alpha_), changes);
  return true;
}

// A tick repaints its few rectangles at once rather than through GTK's frame
// clock, which would wake the program a second time for every tick.
void GtkClockWindow::PaintNow(const FrameChanges& changes) {
  GdkWindow* gdk_window = gtk_widget_get_window(window_);
  if (gdk_window == nullptr) return;
  const int scale = Scale();
  cairo_region_t* region = cairo_region_create();
  for (const PixelRect& r : changes) {
    const LogicalRect l = ToLogical({r.left, r.top, r.width, r.height}, scale);
    const cairo_rectangle_int_t rect{l.x, l.y, l.width, l.height};
    cairo_region_union_rectangle(region, &rect);
  }
  GdkDrawingContext* context = gdk_window_begin_draw_frame(gdk_window, region);
  Paint(gdk_drawing_context_get_cairo_context(context));
  gdk_window_end_draw_frame(gdk_window, context);
  cairo_region_destroy(region);
}

// Clearing first and then painting over is cheaper for the X server than
// painting with the source operator at a constant alpha.
void GtkClockWindow::Paint(cairo_t* cr) const {
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  cairo_paint(cr);
  if (!frame_surface_) return;
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  // The frame's pixels are the device's: one to one at any scale.
  const double scale = Scale();
  cairo_surface_set_device_scale(frame_surface_.get(), scale, scale);
  cairo_rectangle(cr, 0, 0, placement_.Fw / scale, placement_.Fh / scale);
  cairo_clip(cr);
  cairo_set_source_surface(cr, frame_surface_.get(), 0, 0);
  cairo_paint_with_alpha(cr, total_alpha_ / 255.0);
}

// The window draws straight to X11, not to a buffer of GDK's, so that the
// dial goes up through the same shared memory as a tick; cairo would upload
// it through a pool of its own, most of a megabyte kept for good.
gboolean GtkClockWindow::OnDraw(GtkWidget*, cairo_t* cr, gpointer data) {
  auto* self = static_cast<GtkClockWindow*>(data);
  if (!self->mapped_ || self->frame_.Empty()) {
    self->Paint(cr);
    return TRUE;
  }
  // Past the dial's square (a column and a row more at an odd side and a
  // double scale) the window is transparent.
  const double scale = self->Scale();
  const GtkAllocation size{0, 0, gtk_widget_get_allocated_width(self->window_),
                           gtk_widget_get_allocated_height(self->window_)};
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  cairo_rectangle(cr, 0, 0, size.width, size.height);
  cairo_rectangle(cr, 0, 0, self->placement_.Fw / scale, self->placement_.Fh / scale);
  cairo_fill(cr);
  cairo_surface_flush(cairo_get_target(cr));
  FrameChanges all;
  all.MarkAll();
  if (!self->PutNow(all, ShmFit::AtLeast)) self->Paint(cr);
  return TRUE;
}

// Window coordinates are taken from the pointer's screen position and the
// place the clock was last given: X11 moves windows asynchronously, so an
// event's own window coordinates may still refer to the previous place.
int32_t GtkClockWindow::WindowX(double x_root) const {
  return static_cast<int32_t>(std::floor(x_root * Scale())) - placement_.Fx;
}
int32_t GtkClockWindow::WindowY(double y_root) const {
  return static_cast<int32_t>(std::floor(y_root * Scale())) - placement_.Fy;
}

int GtkClockWindow::Scale() const {
  return std::max(1, gtk_widget_get_scale_factor(window_));
}

gboolean GtkClockWindow::OnButtonPress(GtkWidget*, GdkEventButton* event, gpointer data) {
  if (event->type != GDK_BUTTON_PRESS) return TRUE;  // no double-click events
  auto* self = static_cast<GtkClockWindow*>(data);
  self->events_.press(ButtonOf(event), self->WindowX(event->x_root), self->WindowY(event->y_root));
  return TRUE;
}

gboolean GtkClockWindow::OnButtonRelease(GtkWidget*, GdkEventButton* event, gpointer data) {
  auto* self = static_cast<GtkClockWindow*>(data);
  self->events_.release(ButtonOf(event), self->WindowX(event->x_root),
                        self->WindowY(event->y_root));
  return TRUE;
}

gboolean GtkClockWindow::OnMotion(GtkWidget*, GdkEventMotion* event, gpointer data) {
  auto* self = static_cast<GtkClockWindow*>(data);
  self->events_.motion(self->WindowX(event->x_root), self->WindowY(event->y_root));
  // GTK's hint machinery needs to see the motion too.
  return FALSE;
}

gboolean GtkClockWindow::OnEnter(GtkWidget*, GdkEventCrossing*, gpointer data) {
  // Any entry counts, also the pointer found over the clock when a menu's
  // grab ends: the hint then tells the time of entering.
  static_cast<GtkClockWindow*>(data)->events_.enter();
  return FALSE;
}

gboolean GtkClockWindow::OnLeave(GtkWidget*, GdkEventCrossing* event, gpointer data) {
  // While a button is held the pointer belongs to the clock, as under mouse
  // capture on Windows: a fast drag can outrun the window, which moves
  // asynchronously here, and that is no leave.
  constexpr auto kHeld = GDK_BUTTON1_MASK | GDK_BUTTON2_MASK | GDK_BUTTON3_MASK;
  if (event->mode != GDK_CROSSING_NORMAL || (event->state & kHeld) != 0) return FALSE;
  static_cast<GtkClockWindow*>(data)->events_.leave();
  return FALSE;
}

gboolean GtkClockWindow::OnDelete(GtkWidget*, GdkEvent*, gpointer data) {
  static_cast<GtkClockWindow*>(data)->events_.close();
  return TRUE;
}

void GtkClockWindow::BringAppToFront() {
  events_.bring_app_to_front();
}

void GtkClockWindow::SetForeground() {
  if (GdkWindow* gdk_window = gtk_widget_get_window(window_)) {
    gdk_window_raise(gdk_window);
  }
}

void GtkClockWindow::Close() {
  events_.close();
}

}  // namespace velmorant
