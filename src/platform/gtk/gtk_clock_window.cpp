#include "platform/gtk/gtk_clock_window.h"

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
  // It takes no focus when it appears; a click on it closes the Info dialog
  // through the dialog host, as window managers differ on activating it.
  gtk_window_set_focus_on_map(window, FALSE);
  gtk_window_set_gravity(window, GDK_GRAVITY_NORTH_WEST);
  gtk_widget_set_app_paintable(window_, TRUE);
  surface_ = MakeClockSurface(window_, [this](const WindowPlacement& actual) {
    if (!mapped_) return;
    shown_.placement = actual;
    events_.moved_by_system(actual);
  });
  surface_->Prepare();
  gtk_widget_add_events(window_, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK |
                                     GDK_POINTER_MOTION_MASK | GDK_ENTER_NOTIFY_MASK |
                                     GDK_LEAVE_NOTIFY_MASK);
  g_signal_connect(window_, "draw", G_CALLBACK(OnDraw), this);
  g_signal_connect(window_, "button-press-event", G_CALLBACK(OnButtonPress), this);
  g_signal_connect(window_, "button-release-event", G_CALLBACK(OnButtonRelease), this);
  g_signal_connect(window_, "motion-notify-event", G_CALLBACK(OnMotion), this);
  g_signal_connect(window_, "enter-notify-event", G_CALLBACK(OnEnter), this);
  g_signal_connect(window_, "leave-notify-event", G_CALLBACK(OnLeave), this);
  g_signal_connect(window_, "grab-broken-event", G_CALLBACK(OnGrabBroken), this);
  g_signal_connect(window_, "delete-event", G_CALLBACK(OnDelete), this);
  g_signal_connect(window_, "configure-event", G_CALLBACK(OnConfigure), this);
  g_signal_connect(window_, "query-tooltip", G_CALLBACK(OnQueryTooltip), this);
  g_signal_connect(window_, "notify::scale-factor", G_CALLBACK(OnScaleChanged), this);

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
    placed_scale_ = WidgetScale(window_);
    surface_->Place(shown_.placement);
    // A desktop clock shows on every workspace. Asked for at each show: a
    // window manager forgets it when the window is withdrawn.
    gtk_window_stick(GTK_WINDOW(window_));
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
  surface_->SetStayOnTop(on_top);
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
  shown_.bitmap = frame_owner_ ? frame_owner_->View() : PixelBitmap{};
  const PixelBitmap& bitmap = shown_.bitmap;
  if (!bitmap.Empty()) {
    frame_surface_ = WrapPixels(bitmap.Pixels(), bitmap.Side(), bitmap.Side(), bitmap.Stride());
  }
  shown_.surface = frame_surface_.get();
}

gboolean GtkClockWindow::OnConfigure(GtkWidget*, GdkEventConfigure*, gpointer data) {
  auto* self = static_cast<GtkClockWindow*>(data);
  if (self->mapped_) self->surface_->Configured();
  return FALSE;
}

void GtkClockWindow::Present(const Presentation& p) {
  const WindowPlacement& before = shown_.placement;
  const bool moved = p.placement.Fx != before.Fx || p.placement.Fy != before.Fy;
  const bool resized = p.placement.Fw != before.Fw || p.placement.Fh != before.Fh;
  const bool faded = p.total_alpha != shown_.total_alpha;
  const bool presented_before = presented_;
  const bool whole = !presented_ || resized || faded || p.changes.All() || p.frame != frame_owner_;
  shown_.placement = p.placement;
  TakeFrame(p.frame);
  shown_.total_alpha = p.total_alpha;
  presented_ = true;
  // The renderers wrote the memory behind cairo's back.
  if (frame_surface_) cairo_surface_mark_dirty(frame_surface_.get());

  const bool newly_mapped = visible_ && !mapped_;
  if (newly_mapped) {
    Show();
  } else if (moved || resized) {
    placed_scale_ = WidgetScale(window_);
    surface_->Place(shown_.placement);
  }
  // A render can change the dial's outline; a tick of the second hand or a
  // move cannot.
  surface_->Reshape(shown_, p.changes, p.changes.All() || resized);
  if (!mapped_) return;
  surface_->Show(shown_, {.first = !presented_before || newly_mapped,
                          .resized = resized,
                          .whole = whole,
                          .changes = p.changes});
}

void GtkClockWindow::OnScaleChanged(GtkWidget*, GParamSpec*, gpointer self) {
  static_cast<GtkClockWindow*>(self)->Rescale();
}

// The clock keeps its place and size in device pixels, where the screen is
// measured: a new scale gives the window a new logical place, size and
// outline, and a frame drawn again at that size.
void GtkClockWindow::Rescale() {
  if (!presented_ || WidgetScale(window_) == placed_scale_) return;
  placed_scale_ = WidgetScale(window_);
  FrameChanges all;
  all.MarkAll();
  surface_->Place(shown_.placement);
  surface_->Reshape(shown_, all, true);
  if (mapped_) surface_->Show(shown_, {.resized = true, .whole = true, .changes = all});
}

gboolean GtkClockWindow::OnDraw(GtkWidget*, cairo_t* cr, gpointer data) {
  auto* self = static_cast<GtkClockWindow*>(data);
  if (!self->mapped_ || self->shown_.bitmap.Empty()) {
    PaintFrame(cr, self->shown_, WidgetScale(self->window_));
  } else {
    self->surface_->Draw(cr, self->shown_);
  }
  return TRUE;
}

WindowPoint GtkClockWindow::PointerAt(PointerStep step, double x, double y, double x_root,
                                      double y_root) {
  return surface_->PointerAt(step, {x, y, x_root, y_root}, shown_.placement);
}

gboolean GtkClockWindow::OnButtonPress(GtkWidget*, GdkEventButton* event, gpointer data) {
  if (event->type != GDK_BUTTON_PRESS) return TRUE;  // no double-click events
  auto* self = static_cast<GtkClockWindow*>(data);
  const WindowPoint at =
      self->PointerAt(PointerStep::Press, event->x, event->y, event->x_root, event->y_root);
  self->events_.press(ButtonOf(event), at.x, at.y);
  return TRUE;
}

gboolean GtkClockWindow::OnButtonRelease(GtkWidget*, GdkEventButton* event, gpointer data) {
  auto* self = static_cast<GtkClockWindow*>(data);
  const WindowPoint at =
      self->PointerAt(PointerStep::Release, event->x, event->y, event->x_root, event->y_root);
  self->events_.release(ButtonOf(event), at.x, at.y);
  return TRUE;
}

gboolean GtkClockWindow::OnMotion(GtkWidget*, GdkEventMotion* event, gpointer data) {
  auto* self = static_cast<GtkClockWindow*>(data);
  const WindowPoint at =
      self->PointerAt(PointerStep::Motion, event->x, event->y, event->x_root, event->y_root);
  self->events_.motion(at.x, at.y);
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

// The press's implicit grab went to another window (a menu, a grab of the
// window manager's), so no release will come.
gboolean GtkClockWindow::OnGrabBroken(GtkWidget*, GdkEventGrabBroken* event, gpointer data) {
  if (event->implicit) {
    auto* self = static_cast<GtkClockWindow*>(data);
    if (self->events_.pointer_lost) self->events_.pointer_lost();
  }
  return FALSE;
}

gboolean GtkClockWindow::OnDelete(GtkWidget*, GdkEvent*, gpointer data) {
  static_cast<GtkClockWindow*>(data)->events_.close();
  return TRUE;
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
