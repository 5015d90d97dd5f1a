#pragma once

#include <gtk/gtk.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "app/ports/clock_window.h"
#include "app/ports/mouse_button.h"
#include "platform/cairo/cairo_handles.h"
#include "platform/gtk/gtk_hint_expiry.h"
#include "platform/gtk/gtk_shm_presenter.h"
#include "platform/gtk/gtk_window_shape.h"

namespace velmorant {

// Where the clock window sends what the user does over it.
struct ClockWindowEvents {
  std::function<void(MouseButton, int32_t, int32_t)> press;
  std::function<void(int32_t, int32_t)> motion;
  std::function<void(MouseButton, int32_t, int32_t)> release;
  std::function<void()> enter;
  std::function<void()> leave;
  // The window manager put or sized the window otherwise than asked.
  std::function<void(WindowPlacement)> moved_by_system;
  std::function<void()> bring_app_to_front;
  std::function<void()> close;
};

// The clock as an undecorated toplevel with the screen's RGBA visual. It shows
// the last presented frame; pointer input passes through fully transparent
// pixels, and without a compositor the window's shape is cut to the dial.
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
  bool IsVisible() const override { return visible_; }
  void SetStayOnTop(bool on_top) override;
  bool IsStayOnTop() const override { return on_top_; }
  void SetCursor(PointerCursor cursor) override;
  void SetHint(std::u16string_view hint) override;
  void Present(const Presentation& presentation) override;
  void BringAppToFront() override;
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
  static gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean OnConfigure(GtkWidget*, GdkEventConfigure* event, gpointer self);
  static gboolean OnQueryTooltip(GtkWidget*, gint, gint, gboolean, GtkTooltip* tooltip,
                                 gpointer self);
  void HideHint();

  int Scale() const;
  int32_t WindowX(double x_root) const;
  int32_t WindowY(double y_root) const;
  void ApplyPlacement();
  void Paint(cairo_t* cr) const;
  void PaintNow(const FrameChanges& changes);
  // Exact gives the shared memory the present side; AtLeast keeps larger memory.
  enum class ShmFit { Exact, AtLeast };
  bool PutNow(const FrameChanges& changes, ShmFit fit);
  void TakeFrame(std::shared_ptr<const OwnedBitmap> frame);

  ClockWindowEvents events_;
  GtkWidget* window_ = nullptr;
  GdkCursor* hand_ = nullptr;
  GdkCursor* size_all_ = nullptr;
  bool visible_ = false;
  bool mapped_ = false;
  bool on_top_ = false;
  bool presented_ = false;
  std::string hint_;
  HintExpiry hint_expiry_{[this] { HideHint(); }};

  // The last presentation; the window holds its frame for later repaints.
  WindowPlacement placement_{};
  std::shared_ptr<const OwnedBitmap> frame_owner_;
  PixelBitmap frame_{};
  CairoSurfacePtr frame_surface_;  // a cairo view of the frame's memory
  int32_t total_alpha_ = 255;
  WindowShape shape_;
  // Null until the first put, and where the display shares no memory.
  std::unique_ptr<ShmPresenter> shm_;
  bool shm_refused_ = false;

  // The places and sizes asked of X11 and not yet answered, oldest first: a
  // configure event matching one of them is that answer, not the window
  // manager's own choice.
  std::deque<WindowPlacement> pending_;
};

}  // namespace velmorant
