#pragma once

#include <d2d1.h>
#include <wrl/client.h>

#include <vector>

#include "platform/win32/win32_handles.h"
#include "render/direct2d_api.h"

namespace velmorant {

// The Direct2D renderer's canvas on one DC render target, made once and bound
// to the bitmap's DC for each canvas. d2d1.dll is loaded at run time, so the
// program starts where Direct2D is missing; the canvas then draws nothing.
class Win32Direct2D final : public Direct2DApi, private Direct2DCanvas {
 public:
  Win32Direct2D() = default;
  Win32Direct2D(const Win32Direct2D&) = delete;
  Win32Direct2D& operator=(const Win32Direct2D&) = delete;

  void BitBlt(const PixelBitmap& target, PixelRect rect, const PixelBitmap* source,
              RasterOp op) override;
  Direct2DCanvas& CreateCanvas(const PixelBitmap& bitmap, int32_t width, int32_t height) override;
  void ReleaseCanvas(Direct2DCanvas& canvas) override;

  // Whether d2d1.dll loads and makes a factory here.
  static bool Supported();

 private:
  void BeginDraw() override;
  bool EndDraw() override;
  void SetAntialiasMode(AntialiasMode mode) override;
  void SetPenWidth(int32_t width) override { pen_width_ = static_cast<float>(width); }
  void SetPenColor(ColorRef color) override;
  void SetBrushColor(ColorRef color) override;
  void SetBrushStyle(BrushStyle style) override { brush_style_ = style; }
  void SetBrushOpacity(float opacity) override;
  void FillEllipse(float cx, float cy, float rx, float ry) override;
  void Ellipse(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override;
  void MoveTo(int32_t x, int32_t y) override;
  void LineTo(int32_t x, int32_t y) override;

  bool MakeTarget();
  void DropTarget();
  bool TargetKeepsDcPixels();
  bool Bind(HDC dc, const PixelBitmap& bitmap, int32_t width, int32_t height);
  void Reseed();
  void Reseed(PixelRect box);
  void KeepPresented();
  bool Ready() const { return bound_ && drawing_; }

  UniqueModule library_;
  Microsoft::WRL::ComPtr<ID2D1Factory> factory_;
  Microsoft::WRL::ComPtr<ID2D1DCRenderTarget> target_;
  Microsoft::WRL::ComPtr<ID2D1SolidColorBrush> pen_;
  Microsoft::WRL::ComPtr<ID2D1SolidColorBrush> brush_;
  // Some DC render targets (Wine's) never read the DC: each binding starts
  // from transparent pixels, which it then keeps between passes. Such a
  // target stays bound while the DC and rectangle stay the same, and each
  // pass first gets back the DC's pixels where they changed since the
  // target last wrote them.
  bool reseed_ = false;
  Microsoft::WRL::ComPtr<ID2D1Bitmap> target_pixels_;  // the bound surface, where it can be had
  HDC seeded_dc_ = nullptr;
  RECT seeded_rect_{};
  std::vector<uint32_t> presented_;  // the bound rectangle as last written; empty: unknown
  PixelBitmap bound_bitmap_;
  int32_t bound_width_ = 0;
  int32_t bound_height_ = 0;
  bool bound_ = false;
  bool drawing_ = false;
  float pen_width_ = 1.0f;
  BrushStyle brush_style_ = BrushStyle::Solid;
  int32_t pen_x_ = 0;
  int32_t pen_y_ = 0;
};

}  // namespace velmorant
