#pragma once

#include <cstddef>
#include <memory>

#include "render/gdiplus_api.h"

namespace velmorant {

struct CairoPrimitive;

// The GDI+ drawing operations rasterised with cairo. Handles stay valid until
// deleted or until this object goes away. A bitmap copied from another is
// drawn on through a SpanOverlay, so that copying parts back stays cheap.
class CairoGdiPlus final : public GdiPlusApi {
 public:
  CairoGdiPlus();
  ~CairoGdiPlus() override;
  CairoGdiPlus(const CairoGdiPlus&) = delete;
  CairoGdiPlus& operator=(const CairoGdiPlus&) = delete;

  void BitBlt(const PixelBitmap& target, PixelRect rect, const PixelBitmap* source,
              RasterOp op) override;

  GpGraphics* CreateFromBitmap(const PixelBitmap& bitmap) override;
  void DeleteGraphics(GpGraphics* graphics) override;
  void SetSmoothingMode(GpGraphics* graphics, SmoothingMode mode) override;

  GpPen* CreatePen1(uint32_t argb, float width) override;
  void DeletePen(GpPen* pen) override;
  void SetPenColor(GpPen* pen, uint32_t argb) override;
  void SetPenWidth(GpPen* pen, float width) override;
  void SetPenStartCap(GpPen* pen, LineCap cap) override;
  void SetPenEndCap(GpPen* pen, LineCap cap) override;

  GpSolidFill* CreateSolidFill(uint32_t argb) override;
  void DeleteBrush(GpSolidFill* brush) override;
  void SetSolidFillColor(GpSolidFill* brush, uint32_t argb) override;

  void FillEllipseI(GpGraphics* graphics, GpSolidFill* brush, int32_t x, int32_t y, int32_t width,
                    int32_t height) override;
  void DrawEllipseI(GpGraphics* graphics, GpPen* pen, int32_t x, int32_t y, int32_t width,
                    int32_t height) override;
  void DrawLineI(GpGraphics* graphics, GpPen* pen, int32_t x1, int32_t y1, int32_t x2,
                 int32_t y2) override;

  // What the cached coverage of shapes drawn over copies takes.
  size_t CachedSpanBytes() const;

 private:
  struct State;
  void Paint(GpGraphics* graphics, const CairoPrimitive& primitive, uint32_t argb);

  std::unique_ptr<State> state_;
};

}  // namespace velmorant
