#pragma once

#include <optional>

#include "platform/gtk/gtk_clock_surface.h"
#include "platform/gtk/gtk_window_shape.h"

namespace velmorant {

// The clock as a layer surface anchored at the primary output's top left,
// placed by its margins, drawn through GTK's own buffers with only the
// changed rectangles damaged, and taking the pointer only where the dial is.
class WaylandClockSurface final : public ClockSurface {
 public:
  explicit WaylandClockSurface(GtkWidget* window) : window_(window) {}

  void Prepare() override;
  void Place(const WindowPlacement& device) override;
  std::optional<WindowPlacement> Configured(const GdkEventConfigure&) override {
    return std::nullopt;
  }
  void SetStayOnTop(bool on_top) override;
  WindowPoint PointerAt(PointerStep step, const PointerSample& sample,
                        const WindowPlacement& placement) override;
  void Reshape(const ShownFrame& frame, const FrameChanges& changes, bool rebuild) override;
  void Show(const ShownFrame& frame, const FrameUpdate& update) override;
  void Draw(cairo_t* cr, const ShownFrame& frame) override;

 private:
  GtkWidget* window_;
  WindowShape shape_{WindowShape::Outlines::InputOnly};
  std::optional<LogicalRect> placed_;
  // Where the clock was when a button went down, while one is held.
  std::optional<WindowPlacement> pressed_at_;
};

}  // namespace velmorant
