#pragma once

#include "render/direct2d_api.h"
#include "render/stage_renderer.h"

namespace velmorant {

// The back-end for composited desktops: draws through a Direct2D canvas, with
// discs sized by radius and outlined, flat line ends and a back face made
// translucent by the brush's opacity. Holds nothing between calls.
class Direct2DRenderer final : public StageRenderer {
 public:
  Direct2DRenderer(ClockModel& model, const Clock& clock, Direct2DApi& api)
      : StageRenderer(model, clock, api), api_(api) {}

 private:
  void DrawFace(int32_t hour, int32_t minute) override;
  void DrawSecondHand(int32_t second) override;

  Direct2DApi& api_;
};

}  // namespace velmorant
