#pragma once

#include <deque>
#include <memory>

#include "platform/gtk/gtk_clock_surface.h"
#include "platform/gtk/gtk_shm_presenter.h"
#include "platform/gtk/gtk_window_shape.h"

namespace velmorant {

// The clock as an X11 toplevel: placed with gtk_window_move, drawn straight to
// the window through shared memory (or cairo where the display shares none),
// and cut to the dial with the shape extension.
class X11ClockSurface final : public ClockSurface {
 public:
  explicit X11ClockSurface(GtkWidget* window) : window_(window) {}

  void Prepare() override;
  void Place(const WindowPlacement& device) override;
  std::optional<WindowPlacement> Configured(const GdkEventConfigure& event) override;
  void SetStayOnTop(bool on_top) override;
  WindowPoint PointerAt(PointerStep step, const PointerSample& sample,
                        const WindowPlacement& placement) override;
  void Reshape(const ShownFrame& frame, const FrameChanges& changes, bool rebuild) override;
  void Show(const ShownFrame& frame, const FrameUpdate& update) override;
  void Draw(cairo_t* cr, const ShownFrame& frame) override;

 private:
  // Exact gives the shared memory the present side; AtLeast keeps larger memory.
  enum class ShmFit { Exact, AtLeast };
  bool PutNow(const ShownFrame& frame, const FrameChanges& changes, ShmFit fit);
  void PaintNow(const ShownFrame& frame, const FrameChanges& changes);

  GtkWidget* window_;
  WindowShape shape_{WindowShape::Outlines::InputAndDrawn};
  // Null until the first put, and where the display shares no memory.
  std::unique_ptr<ShmPresenter> shm_;
  bool shm_refused_ = false;
  // The places and sizes asked of X11 and not yet answered, oldest first: a
  // configure event matching one of them is that answer, not the window
  // manager's own choice.
  std::deque<WindowPlacement> pending_;
};

}  // namespace velmorant
