/*
 * Draws ellipses and lines with GDI+'s flat functions into the pixels of the caller's bitmap.
 * CreateCanvas chooses the bitmap and resets the drawing state, BeginDraw opens a pass by laying a
 * GDI+ surface and graphics over the pixels, and EndDraw closes it. Colours, pen width and opacity
 * are only recorded, in a pass or outside one, and each shape makes its pen or brush from them.
 * Shapes asked for outside a pass draw nothing.
 */
#include "platform/win32/win32_direct2d_gdiplus.h"

#include <algorithm>
#include <cmath>

#include "platform/win32/win32_raster.h"

namespace velmorant {
namespace {

namespace flat = Gdiplus::DllExports;

Gdiplus::ARGB Argb(ColorRef color, float opacity) {
  // Opacity outside 0 to 1 is clamped first, as a larger alpha would spill out of its byte. An
  // opacity of 0.5 gives 127.5, which rounds to 128, so the top byte is 0x80.
  const float clamped = opacity < 0.0f ? 0.0f : (opacity > 1.0f ? 1.0f : opacity);
  const auto alpha = static_cast<Gdiplus::ARGB>(std::lround(clamped * 255.0f));
  return alpha << 24 | static_cast<Gdiplus::ARGB>(RedOf(color)) << 16 |
         static_cast<Gdiplus::ARGB>(GreenOf(color)) << 8 | BlueOf(color);
}

}  // namespace

void Win32Direct2DOnGdiPlus::BitBlt(const PixelBitmap& target, PixelRect rect,
                                    const PixelBitmap* source, RasterOp op) {
  GdiBitBlt(target, rect, source, op);
}

Direct2DCanvas& Win32Direct2DOnGdiPlus::CreateCanvas(const PixelBitmap& bitmap, int32_t width,
                                                     int32_t height) {
  EndPass();
  bitmap_ = bitmap;
  // GDI+ takes the size on trust when it works over foreign memory, so neither side may exceed the
  // bitmap's: 300 asked of a bitmap with side 256 becomes 256.
  width_ = std::min(width, bitmap.Side());
  height_ = std::min(height, bitmap.Side());
  state_ = Direct2DDrawState{};
  return *this;
}

void Win32Direct2DOnGdiPlus::ReleaseCanvas(Direct2DCanvas&) {
  // The surface points into the bitmap's pixels, so it goes before bitmap_ is cleared.
  EndPass();
  bitmap_ = {};
}

// GDI+ draws on a bitmap over the pixels themselves, so the pass starts from
// what the bitmap holds and ends in it: nothing to copy either way.
void Win32Direct2DOnGdiPlus::BeginDraw() {
  if (graphics_ || bitmap_.Empty() || width_ <= 0 || height_ <= 0) return;
  // GDI's raster copies into the same memory must have landed.
  ::GdiFlush();
  Gdiplus::GpBitmap* surface = nullptr;
  if (flat::GdipCreateBitmapFromScan0(width_, height_, bitmap_.Stride(), PixelFormat32bppPARGB,
                                      bitmap_.Pixels(), &surface) != Gdiplus::Ok) {
    return;
  }
  surface_.Reset(surface);
  Gdiplus::GpGraphics* graphics = nullptr;
  if (flat::GdipGetImageGraphicsContext(surface, &graphics) != Gdiplus::Ok) {
    surface_.Reset();
    return;
  }
  graphics_.Reset(graphics);
  // Integer coordinates on pixel corners, as in Direct2D; GDI+ has them on
  // pixel centres. A translation, as Wine's GDI+ ignores PixelOffsetModeHalf.
  flat::GdipTranslateWorldTransform(graphics, -0.5f, -0.5f, Gdiplus::MatrixOrderPrepend);
  // A new graphics starts with GDI+'s own smoothing, so a mode chosen before the pass is applied
  // here.
  SetAntialiasMode(state_.antialias);
}

bool Win32Direct2DOnGdiPlus::EndDraw() {
  // Read before EndPass clears it. The result says whether a pass was open, not how each shape
  // fared.
  const bool drawn = static_cast<bool>(graphics_);
  EndPass();
  return drawn;
}

void Win32Direct2DOnGdiPlus::EndPass() {
  graphics_.Reset();
  surface_.Reset();
}

void Win32Direct2DOnGdiPlus::SetAntialiasMode(AntialiasMode mode) {
  state_.antialias = mode;
  if (!graphics_) return;
  flat::GdipSetSmoothingMode(graphics_.Get(), mode == AntialiasMode::Aliased
                                                  ? Gdiplus::SmoothingModeNone
                                                  : Gdiplus::SmoothingModeAntiAlias);
}

void Win32Direct2DOnGdiPlus::FillEllipseBox(float left, float top, float width, float height) {
  const Gdiplus::ARGB color = Argb(state_.brush_color, state_.brush_opacity);
  Gdiplus::GpSolidFill* made = nullptr;
  if (flat::GdipCreateSolidFill(color, &made) != Gdiplus::Ok) return;
  const UniqueGpSolidFill brush(made);
  flat::GdipFillEllipse(graphics_.Get(), brush.Get(), left, top, width, height);
}

// A new pen has flat ends.
UniqueGpPen Win32Direct2DOnGdiPlus::MakePen() const {
  Gdiplus::GpPen* pen = nullptr;
  // Brush opacity does not reach the outline: pens are opaque.
  if (flat::GdipCreatePen1(Argb(state_.pen_color, 1.0f), static_cast<float>(state_.pen_width),
                           Gdiplus::UnitWorld, &pen) != Gdiplus::Ok) {
    return {};
  }
  return UniqueGpPen(pen);
}

void Win32Direct2DOnGdiPlus::FillEllipse(float cx, float cy, float rx, float ry) {
  if (graphics_) FillEllipseBox(cx - rx, cy - ry, 2.0f * rx, 2.0f * ry);
}

void Win32Direct2DOnGdiPlus::Ellipse(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (!graphics_) return;
  // The box is half open, as in GDI. With x1 = 0 and x2 = 11, rx is 5 and left is 0.5, so a pen
  // one pixel wide covers pixels 0 to 10.
  const float rx = (x2 - x1 - 1) / 2.0f;
  const float ry = (y2 - y1 - 1) / 2.0f;
  const float left = (x1 + x2) / 2.0f - rx;
  const float top = (y1 + y2) / 2.0f - ry;
  if (state_.brush_style == BrushStyle::Solid) FillEllipseBox(left, top, 2.0f * rx, 2.0f * ry);
  if (const UniqueGpPen pen = MakePen()) {
    flat::GdipDrawEllipse(graphics_.Get(), pen.Get(), left, top, 2.0f * rx, 2.0f * ry);
  }
}

void Win32Direct2DOnGdiPlus::MoveTo(int32_t x, int32_t y) {
  state_.pen_x = x;
  state_.pen_y = y;
}

void Win32Direct2DOnGdiPlus::LineTo(int32_t x, int32_t y) {
  if (graphics_) {
    if (const UniqueGpPen pen = MakePen()) {
      // Adding a half aims at the pixel's centre: x = 3 becomes 3.5, which the pass's translation
      // turns into 3.0, the centre of pixel 3 in GDI+.
      flat::GdipDrawLine(graphics_.Get(), pen.Get(), state_.pen_x + 0.5f, state_.pen_y + 0.5f,
                         x + 0.5f, y + 0.5f);
    }
  }
  // The position moves even when nothing was drawn, so the next segment starts in the right place.
  state_.pen_x = x;
  state_.pen_y = y;
}

}  // namespace velmorant
