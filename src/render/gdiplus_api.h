#pragma once

#include <cstdint>

#include "render/raster_api.h"

namespace velmorant {

// The handles of GDI+'s flat API, opaque to the renderer.
struct GpGraphics;
struct GpPen;
struct GpSolidFill;

enum class SmoothingMode { Default = 0, AntiAlias = 4 };
enum class LineCap { Flat = 0, Square = 1, Round = 2 };

// The subset of GDI+'s flat API that the GDI+ renderer draws with. Colours are
// 0xAARRGGBB. Geometry follows GDI+: pixel centres lie on integer coordinates,
// an ellipse is inscribed in its integer box, drawing composes source over.
class GdiPlusApi : public RasterApi {
 public:
  virtual GpGraphics* CreateFromBitmap(const PixelBitmap& bitmap) = 0;  // GdipCreateFromHDC
  virtual void DeleteGraphics(GpGraphics* graphics) = 0;
  virtual void SetSmoothingMode(GpGraphics* graphics, SmoothingMode mode) = 0;

  virtual GpPen* CreatePen1(uint32_t argb, float width) = 0;
  virtual void DeletePen(GpPen* pen) = 0;
  virtual void SetPenColor(GpPen* pen, uint32_t argb) = 0;
  virtual void SetPenWidth(GpPen* pen, float width) = 0;
  virtual void SetPenStartCap(GpPen* pen, LineCap cap) = 0;
  virtual void SetPenEndCap(GpPen* pen, LineCap cap) = 0;

  virtual GpSolidFill* CreateSolidFill(uint32_t argb) = 0;
  virtual void DeleteBrush(GpSolidFill* brush) = 0;
  virtual void SetSolidFillColor(GpSolidFill* brush, uint32_t argb) = 0;

  virtual void FillEllipseI(GpGraphics* graphics, GpSolidFill* brush, int32_t x, int32_t y,
                            int32_t width, int32_t height) = 0;
  virtual void DrawEllipseI(GpGraphics* graphics, GpPen* pen, int32_t x, int32_t y,
                            int32_t width, int32_t height) = 0;
  virtual void DrawLineI(GpGraphics* graphics, GpPen* pen, int32_t x1, int32_t y1, int32_t x2,
                         int32_t y2) = 0;
};

}  // namespace velmorant
