#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <string>

#include "app/ports/clock_window.h"
#include "app/ports/mouse_button.h"
#include "platform/cairo/cairo_handles.h"
#include "platform/gtk/gtk_clock_surface.h"
#include "platform/gtk/gtk_hint_expiry.h"

namespace velmorant {

// Where the clock window sends what the user does over it.
struct ClockWindowEvents {
  std::function<void(MouseButton, int32_t, int32_t)> press;
  std::function<void(int32_t, int32_t)> motion;
  std::function<void(MouseButton, int32_t, int32_t)> release;
  std::function<void()> enter;
  std::function<void()> leave;
  // Another window took the pointer while a button was held.
  std::function<void()> pointer_lost;
  // The window manager put or sized the window otherwise than asked.
  std::function<void(WindowPlacement)> moved_by_system;
  std::function<void()> close;
};

// The clock as an undecorated window with the screen's RGBA visual. It shows
// the last presented frame; pointer input passes through fully transparent
// pixels. How it is placed and drawn is the window system's (ClockSurface).
class GtkClockWindow final : public ClockWindow {
 public:
  explicit GtkClockWindow(ClockWindowEvents events);
  ~GtkClockWindow() override;
  GtkClockWindow(const GtkClockWindow&) = delete;
  GtkClockWindow& operator=(const GtkClockWindow&) = delete;

  void MakeLayered() override;
  void SetCaption(std::u16string_view caption) override;
  void Show() override;
  void Hide() override;
  // Takes in a place the window manager gave the window a moment ago.
  void SettlePlacement() { surface_->Settle(); }
  bool IsVisible() const override { return visible_; }
  void SetStayOnTop(bool on_top) override;
  bool IsStayOnTop() const override { return on_top_; }
  void SetCursor(PointerCursor cursor) override;
  void SetHint(std::u16string_view hint) override;
  void Present(const Presentation& presentation) override;
  void SetForeground() override;
  void Close() override;

  GtkWidget* Widget() const { return window_; }

 private:
  static gboolean OnDraw(GtkWidget*, cairo_t* cr, gpointer self);
  static gboolean OnButtonPress(GtkWidget*, GdkEventButton* event, gpointer self);
  static gboolean OnButtonRelease(GtkWidget*, GdkEventButton* event, gpointer self);
  static gboolean OnMotion(GtkWidget*, GdkEventMotion* event, gpointer self);
  static gboolean OnEnter(GtkWidget*, GdkEventCrossing* event, gpointer self);
  static gboolean OnLeave(GtkWidget*, GdkEventCrossing* event, gpointer self);
  static gboolean OnGrabBroken(GtkWidget*, GdkEventGrabBroken* event, gpointer self);
  static gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean OnConfigure(GtkWidget*, GdkEventConfigure*, gpointer self);
  static void OnScaleChanged(GtkWidget*, GParamSpec*, gpointer self);
  static gboolean OnQueryTooltip(GtkWidget*, gint, gint, gboolean, GtkTooltip* tooltip,
                                 gpointer self);
  void HideHint();

  WindowPoint PointerAt(PointerStep step, double x, double y, double x_root, double y_root);
  void TakeFrame(std::shared_ptr<const OwnedBitmap> frame);
  void Rescale();

  ClockWindowEvents events_;
  GtkWidget* window_ = nullptr;
  GdkCursor* hand_ = nullptr;
  GdkCursor* size_all_ = nullptr;
  bool visible_ = false;
  bool mapped_ = false;
  bool on_top_ = false;
  bool presented_ = false;
  // The scale the window was last placed and drawn at.
  int placed_scale_ = 0;
  std::string hint_;
  HintExpiry hint_expiry_{[this] { HideHint(); }};

  // The last presentation; the window holds its frame for later repaints.
  std::shared_ptr<const OwnedBitmap> frame_owner_;
  CairoSurfacePtr frame_surface_;  // a cairo view of the frame's memory
  ShownFrame shown_;
  std::unique_ptr<ClockSurface> surface_;
};

}  // namespace velmorant
