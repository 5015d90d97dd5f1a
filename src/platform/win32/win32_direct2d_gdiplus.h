#pragma once

#include <cstdint>

#include "platform/win32/win32_gdiplus.h"
#include "render/direct2d_api.h"

namespace velmorant {

// The Direct2D renderer's canvas drawn by GDI+ straight into the bitmap's
// premultiplied pixels, with Direct2D's geometry (pixel corners on integer
// coordinates). The clock takes it where Direct2D is emulated (Wine): there
// Direct2D runs on Direct3D over OpenGL, which, on the software OpenGL of a
// machine without a GPU, holds some 250 MB and spends tens of milliseconds on
// each pass for the dial's few discs and lines. Needs a GdiPlusSession.
class Win32Direct2DOnGdiPlus final : public Direct2DApi, private Direct2DCanvas {
 public:
  Win32Direct2DOnGdiPlus() = default;
  Win32Direct2DOnGdiPlus(const Win32Direct2DOnGdiPlus&) = delete;
  Win32Direct2DOnGdiPlus& operator=(const Win32Direct2DOnGdiPlus&) = delete;

  void BitBlt(const PixelBitmap& target, PixelRect rect, const PixelBitmap* source,
              RasterOp op) override;
  Direct2DCanvas& CreateCanvas(const PixelBitmap& bitmap, int32_t width, int32_t height) override;
  void ReleaseCanvas(Direct2DCanvas& canvas) override;

 private:
  void BeginDraw() override;
  bool EndDraw() override;
  void SetAntialiasMode(AntialiasMode mode) override;
  void SetPenWidth(int32_t width) override { state_.pen_width = width; }
  void SetPenColor(ColorRef color) override { state_.pen_color = color; }
  void SetBrushColor(ColorRef color) override { state_.brush_color = color; }
  void SetBrushStyle(BrushStyle style) override { state_.brush_style = style; }
  void SetBrushOpacity(float opacity) override { state_.brush_opacity = opacity; }
  void FillEllipse(float cx, float cy, float rx, float ry) override;
  void Ellipse(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override;
  void MoveTo(int32_t x, int32_t y) override;
  void LineTo(int32_t x, int32_t y) override;

  void FillEllipseBox(float left, float top, float width, float height);
  UniqueGpPen MakePen() const;
  void EndPass();

  PixelBitmap bitmap_;
  int32_t width_ = 0;
  int32_t height_ = 0;
  UniqueGpBitmap surface_;     // over bitmap_'s memory, while a pass runs
  UniqueGpGraphics graphics_;  // declared after: it goes first
  Direct2DDrawState state_;
};

}  // namespace velmorant
