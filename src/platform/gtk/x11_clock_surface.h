#pragma once

#include <memory>

#include "platform/gtk/gtk_clock_surface.h"
#include "platform/gtk/gtk_shm_presenter.h"
#include "platform/gtk/gtk_window_shape.h"
#include "platform/gtk/sni_dbus_handles.h"

namespace velmorant {

// The clock as an X11 toplevel: placed with gtk_window_move, drawn straight to
// the window through shared memory (or cairo where the display shares none),
// and cut to the dial with the shape extension.
class X11ClockSurface final : public ClockSurface {
 public:
  X11ClockSurface(GtkWidget* window, SystemPlacement placed)
      : window_(window), placed_(std::move(placed)) {}

  void Prepare() override;
  void Place(const WindowPlacement& device) override;
  void Configured() override;
  void Settle() override;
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
  void AwaitSettling();
  void Settled();
  void PaintNow(const ShownFrame& frame, const FrameChanges& changes);

  GtkWidget* window_;
  SystemPlacement placed_;
  WindowShape shape_{WindowShape::Outlines::InputAndDrawn};
  // Null until the first put, and where the display shares no memory.
  std::unique_ptr<ShmPresenter> shm_;
  bool shm_refused_ = false;
  // The place and size last asked for, or last reported as the system's.
  WindowPlacement asked_{};
  // Runs once the window has had no configure event for a moment.
  SourceId settling_;
};

}  // namespace velmorant
