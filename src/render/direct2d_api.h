#pragma once

#include <cstdint>

#include "render/face_settings.h"
#include "render/raster_api.h"

namespace velmorant {

enum class AntialiasMode { PerPrimitive, Aliased };
enum class BrushStyle { Solid, Clear };

// What a canvas drawn by hand (not by Direct2D itself) remembers between its
// calls; every canvas starts from these values.
struct Direct2DDrawState {
  AntialiasMode antialias = AntialiasMode::PerPrimitive;
  int32_t pen_width = 1;
  ColorRef pen_color = 0;
  ColorRef brush_color = 0;
  BrushStyle brush_style = BrushStyle::Solid;
  float brush_opacity = 1.0f;  // 0..1
  int32_t pen_x = 0;
  int32_t pen_y = 0;
};

// The Direct2D canvas operations the Direct2D renderer draws with. Geometry
// follows Direct2D: pixel corners lie on integer coordinates. Every primitive
// blends source over the bitmap's current pixels.
class Direct2DCanvas {
 public:
  virtual void BeginDraw() = 0;
  // Writes the pass back into the bitmap. False when it did not get there,
  // as when the device was lost: the pass has to be drawn again.
  virtual bool EndDraw() = 0;
  virtual void SetAntialiasMode(AntialiasMode mode) = 0;
  virtual void SetPenWidth(int32_t width) = 0;  // a new canvas starts at 1
  virtual void SetPenColor(ColorRef color) = 0;
  virtual void SetBrushColor(ColorRef color) = 0;  // keeps the brush's opacity
  virtual void SetBrushStyle(BrushStyle style) = 0;
  virtual void SetBrushOpacity(float opacity) = 0;  // 0..1, multiplied into later fills
  // Fills the ellipse of the given centre and radii with the brush, no outline.
  virtual void FillEllipse(float cx, float cy, float rx, float ry) = 0;
  // Centre ((x1 + x2) / 2, (y1 + y2) / 2), radii ((x2 - x1 - 1) / 2, (y2 - y1 - 1) / 2):
  // filled unless the brush is clear, then outlined with the pen.
  virtual void Ellipse(int32_t x1, int32_t y1, int32_t x2, int32_t y2) = 0;
  virtual void MoveTo(int32_t x, int32_t y) = 0;
  // A flat-ended stroke from the pen position + (0.5, 0.5) to (x + 0.5, y + 0.5).
  virtual void LineTo(int32_t x, int32_t y) = 0;

 protected:
  ~Direct2DCanvas() = default;
};

class Direct2DApi : public RasterApi {
 public:
  // A canvas on `bitmap` over (0, 0, width, height) with fresh drawing state;
  // it stays valid until ReleaseCanvas.
  virtual Direct2DCanvas& CreateCanvas(const PixelBitmap& bitmap, int32_t width,
                                       int32_t height) = 0;
  virtual void ReleaseCanvas(Direct2DCanvas& canvas) = 0;
};

}  // namespace velmorant
