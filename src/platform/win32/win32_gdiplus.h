#pragma once

#include <windows.h>
// After windows.h, which it needs.
#include <gdiplus.h>

#include "platform/win32/win32_handles.h"
#include "render/gdiplus_api.h"

namespace velmorant {

// Holders of GDI+ flat-API objects this layer makes for itself.
namespace handles {
inline void DisposeGpImage(Gdiplus::GpBitmap* h) {
  Gdiplus::DllExports::GdipDisposeImage(h);
}
inline void DeleteGpGraphics(Gdiplus::GpGraphics* h) {
  Gdiplus::DllExports::GdipDeleteGraphics(h);
}
inline void DeleteGpPen(Gdiplus::GpPen* h) {
  Gdiplus::DllExports::GdipDeletePen(h);
}
inline void DeleteGpBrush(Gdiplus::GpSolidFill* h) {
  Gdiplus::DllExports::GdipDeleteBrush(reinterpret_cast<Gdiplus::GpBrush*>(h));
}
}  // namespace handles

using UniqueGpBitmap = UniqueHandle<Gdiplus::GpBitmap*, handles::DisposeGpImage>;
using UniqueGpGraphics = UniqueHandle<Gdiplus::GpGraphics*, handles::DeleteGpGraphics>;
using UniqueGpPen = UniqueHandle<Gdiplus::GpPen*, handles::DeleteGpPen>;
using UniqueGpSolidFill = UniqueHandle<Gdiplus::GpSolidFill*, handles::DeleteGpBrush>;

// GDI+ started for the life of the object (GdiplusStartup, GdiplusShutdown).
class GdiPlusSession {
 public:
  GdiPlusSession();
  ~GdiPlusSession();
  GdiPlusSession(const GdiPlusSession&) = delete;
  GdiPlusSession& operator=(const GdiPlusSession&) = delete;
  bool Started() const { return token_ != 0; }

 private:
  ULONG_PTR token_ = 0;
};

// The GDI+ renderer's drawing calls on GDI+'s flat API, on the DC of the
// bitmap's DIB section. Needs a GdiPlusSession for as long as it draws.
class Win32GdiPlus final : public GdiPlusApi {
 public:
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
};

}  // namespace velmorant
