#pragma once

#include <cstddef>
#include <memory>

#include "common/clock.h"
#include "platform/cairo/cairo_bitmap.h"
#include "render/clock_model.h"
#include "render/renderer_stages.h"

namespace velmorant {

class CairoGdiPlus;
class CairoDirect2D;

enum class BackendKind { GdiPlus, Direct2D };

// A whole dial drawn off screen with cairo: the model with its two bitmaps,
// the geometry for one side and both back-ends. The tool, the tests and the
// benchmarks draw through it; the desktop layers own their windows instead.
class OffscreenDial {
 public:
  OffscreenDial(int32_t side, const Clock& clock, BackendKind kind);
  ~OffscreenDial();
  OffscreenDial(const OffscreenDial&) = delete;
  OffscreenDial& operator=(const OffscreenDial&) = delete;

  ClockModel& Model() { return model_; }
  RendererBackend& Renderer() { return *renderer_; }

  // What showing the window does: take the time as shown, then draw the face
  // and the whole frame.
  void RenderShown();

  // What the back-end keeps of the second hand's coverage between ticks.
  size_t CachedSpanBytes() const;

 private:
  const Clock& clock_;
  CairoBitmap face_;
  CairoBitmap frame_;
  ClockModel model_;
  // Declared before the renderer, which frees its pen and brush through them.
  std::unique_ptr<CairoGdiPlus> gdiplus_;
  std::unique_ptr<CairoDirect2D> direct2d_;
  std::unique_ptr<RendererBackend> renderer_;
};

}  // namespace velmorant
