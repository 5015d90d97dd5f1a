#pragma once

#include <memory>

#include "render/gdiplus_api.h"
#include "render/stage_renderer.h"

namespace velmorant {

// The default back-end: draws with GDI+'s integer ellipses and lines, discs
// with even diameters, square-capped emblem and a round-capped counterweight.
class GdiPlusRenderer final : public StageRenderer {
 public:
  GdiPlusRenderer(ClockModel& model, const Clock& clock, GdiPlusApi& api)
      : StageRenderer(model, clock, api), api_(api) {}

 private:
  struct PenDeleter {
    GdiPlusApi* api;
    void operator()(GpPen* pen) const { api->DeletePen(pen); }
  };
  struct BrushDeleter {
    GdiPlusApi* api;
    void operator()(GpSolidFill* brush) const { api->DeleteBrush(brush); }
  };

  void DrawFace(int32_t hour, int32_t minute) override;
  void DrawSecondHand(int32_t second) override;
  void EnsureDialPenAndBrush();

  GdiPlusApi& api_;
  // Made with the first face and kept while the renderer lives; every use sets
  // colour, width and caps first, so no use depends on the one before.
  std::unique_ptr<GpPen, PenDeleter> DialPen{nullptr, {&api_}};
  std::unique_ptr<GpSolidFill, BrushDeleter> DialBrush{nullptr, {&api_}};
};

}  // namespace velmorant
