#pragma once

#include <deque>
#include <memory>
#include <optional>

#include "platform/gtk/gtk_clock_surface.h"
#include "platform/gtk/gtk_window_shape.h"
#include "platform/gtk/wayland_handles.h"
#include "platform/gtk/wayland_shm_buffers.h"

namespace velmorant {

// The clock as a layer surface anchored at the primary output's top left,
// placed by its margins, and taking the pointer only where the dial is. GTK
// draws its first frame and each new size; every other frame goes through
// two buffers of the clock's own, with only the changed rectangles damaged.
class WaylandClockSurface final : public ClockSurface {
 public:
  explicit WaylandClockSurface(GtkWidget* window) : window_(window) {}
  ~WaylandClockSurface() override;
  WaylandClockSurface(const WaylandClockSurface&) = delete;
  WaylandClockSurface& operator=(const WaylandClockSurface&) = delete;

  void Prepare() override;
  void Place(const WindowPlacement& device) override;
  // A layer surface is placed by its margins, which the compositor takes as
  // they are.
  void Configured() override {}
  void Settle() override {}
  void SetStayOnTop(bool on_top) override;
  WindowPoint PointerAt(PointerStep step, const PointerSample& sample,
                        const WindowPlacement& placement) override;
  void Reshape(const ShownFrame& frame, const FrameChanges& changes, bool rebuild) override;
  void Show(const ShownFrame& frame, const FrameUpdate& update) override;
  void Draw(cairo_t* cr, const ShownFrame& frame) override;

 private:
  static void OnMonitorAdded(GdkDisplay*, GdkMonitor*, gpointer self);
  static void OnMonitorRemoved(GdkDisplay*, GdkMonitor* monitor, gpointer self);
  static gboolean OnClosed(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean OnEnter(GtkWidget*, GdkEvent*, gpointer self);
  void FollowOutputs(GdkMonitor* gone);
  void AwaitTaken(const WindowPlacement& device);
  static void OnTaken(void* self, wl_callback* callback, uint32_t);

  GtkWidget* window_;
  GdkDisplay* display_ = nullptr;
  // The output the surface was put on; it is GDK's, valid until removed.
  GdkMonitor* output_ = nullptr;
  // Hidden because its output went, to come back on the next one.
  bool lost_ = false;
  WindowShape shape_{WindowShape::Outlines::InputOnly};
  std::optional<LogicalRect> placed_;
  // What pointer positions are measured from while a button is held: the
  // surface's place as the compositor has it (KWin, and the protocol), or its
  // place at the press (sway, which takes a pressed surface to stay put).
  enum class GrabOrigin { Taken, Pressed };
  GrabOrigin grab_origin_ = GrabOrigin::Taken;
  // Where the clock was when a button went down, while one is held.
  std::optional<WindowPlacement> pressed_at_;
  // The last place the compositor is known to have taken; pointer events
  // sent before it took a newer one are measured from this.
  WindowPlacement taken_{};
  // What the pointer's last position (its last motion or entry) was measured
  // from. A press or a release carries no position: GTK gives it that one.
  WindowPlacement measured_from_{};
  struct Unconfirmed {
    CallbackPtr sync;
    WindowPlacement place;
  };
  // Places committed, oldest first, each with the round trip that confirms it.
  std::deque<Unconfirmed> unconfirmed_;
  std::unique_ptr<WaylandShmBuffers> buffers_;
  // The clock's own buffers showed frames since GTK last drew the whole
  // window: GTK's buffer is out of date outside what it redraws.
  bool gtk_behind_ = false;
};

}  // namespace velmorant
