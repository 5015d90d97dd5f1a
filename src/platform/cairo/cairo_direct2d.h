#pragma once

#include <cstddef>
#include <memory>

#include "render/direct2d_api.h"

namespace velmorant {

// The Direct2D canvas operations rasterised with cairo. There is one canvas,
// handed out again by every CreateCanvas with fresh drawing state. A bitmap
// copied from another is drawn on through a SpanOverlay, so that copying
// parts back stays cheap.
class CairoDirect2D final : public Direct2DApi {
 public:
  CairoDirect2D();
  ~CairoDirect2D() override;
  CairoDirect2D(const CairoDirect2D&) = delete;
  CairoDirect2D& operator=(const CairoDirect2D&) = delete;

  void BitBlt(const PixelBitmap& target, PixelRect rect, const PixelBitmap* source,
              RasterOp op) override;
  Direct2DCanvas& CreateCanvas(const PixelBitmap& bitmap, int32_t width, int32_t height) override;
  void ReleaseCanvas(Direct2DCanvas& canvas) override;

  // What the cached coverage of shapes drawn over copies takes.
  size_t CachedSpanBytes() const;

 private:
  class Canvas;
  std::unique_ptr<Canvas> canvas_;
};

}  // namespace velmorant
