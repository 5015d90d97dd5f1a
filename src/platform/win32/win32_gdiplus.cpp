/*
 * Passes the renderer's drawing calls on to GDI+'s flat API, converting its opaque handles on the
 * way in and out. GDI+ must be started by a session before the first object is made and must stay
 * up until the last one is deleted. A drawing pass runs from CreateFromBitmap, which ties a
 * graphics object to the bitmap's DC, through pens, brushes and shapes, to DeleteGraphics, which
 * flushes GDI. Creation failures come back as null, and the drawing calls drop their status, so a
 * failed call costs a shape and raises nothing.
 */
#include "platform/win32/win32_gdiplus.h"

#include <string>

#include "platform/win32/win32_bitmaps.h"
#include "platform/win32/win32_diagnostics.h"
#include "platform/win32/win32_raster.h"

namespace velmorant {
namespace {

namespace flat = Gdiplus::DllExports;

// The flat API's handle types are the Gdiplus namespace's own; the renderer's
// opaque handles stand for them one to one.
Gdiplus::GpGraphics* G(GpGraphics* g) {
  return reinterpret_cast<Gdiplus::GpGraphics*>(g);
}
Gdiplus::GpPen* P(GpPen* p) {
  return reinterpret_cast<Gdiplus::GpPen*>(p);
}
Gdiplus::GpSolidFill* B(GpSolidFill* b) {
  return reinterpret_cast<Gdiplus::GpSolidFill*>(b);
}

}  // namespace

GdiPlusSession::GdiPlusSession() {
  // The default input leaves GDI+'s background thread on, which is why null will do for the
  // startup output.
  Gdiplus::GdiplusStartupInput input;
  ULONG_PTR token = 0;
  const Gdiplus::Status status = Gdiplus::GdiplusStartup(&token, &input, nullptr);
  if (status == Gdiplus::Ok) {
    // Stored only on success, so a zero token_ tells both Started() and the destructor that
    // nothing is running.
    token_ = token;
  } else {
    ReportProblem(L"GDI+ did not start (status " + std::to_wstring(status) +
                  L"): the dial is not drawn");
  }
}

GdiPlusSession::~GdiPlusSession() {
  if (token_ != 0) Gdiplus::GdiplusShutdown(token_);
}

void Win32GdiPlus::BitBlt(const PixelBitmap& target, PixelRect rect, const PixelBitmap* source,
                          RasterOp op) {
  GdiBitBlt(target, rect, source, op);
}

GpGraphics* Win32GdiPlus::CreateFromBitmap(const PixelBitmap& bitmap) {
  HDC dc = DcOf(bitmap);
  if (dc == nullptr) return nullptr;
  Gdiplus::GpGraphics* graphics = nullptr;
  if (flat::GdipCreateFromHDC(dc, &graphics) != Gdiplus::Ok) return nullptr;
  return reinterpret_cast<GpGraphics*>(graphics);
}

void Win32GdiPlus::DeleteGraphics(GpGraphics* graphics) {
  if (graphics == nullptr) return;
  // The graphics object goes first, so that the flush also covers whatever deleting it still sends
  // to the DC.
  flat::GdipDeleteGraphics(G(graphics));
  // The core reads the bits next.
  ::GdiFlush();
}

// A failed surface (null) draws nothing: GDI+ answers InvalidParameter.
void Win32GdiPlus::SetSmoothingMode(GpGraphics* graphics, SmoothingMode mode) {
  // The cast carries the number over unchanged, so the renderer's values must equal those of
  // GDI+'s own enumeration. The line caps below depend on the same match.
  flat::GdipSetSmoothingMode(G(graphics), static_cast<Gdiplus::SmoothingMode>(mode));
}

GpPen* Win32GdiPlus::CreatePen1(uint32_t argb, float width) {
  Gdiplus::GpPen* pen = nullptr;
  // UnitWorld measures the width in world units, so it would scale with any transform set on the
  // graphics.
  if (flat::GdipCreatePen1(argb, width, Gdiplus::UnitWorld, &pen) != Gdiplus::Ok) return nullptr;
  return reinterpret_cast<GpPen*>(pen);
}

void Win32GdiPlus::DeletePen(GpPen* pen) {
  if (pen != nullptr) flat::GdipDeletePen(P(pen));
}

void Win32GdiPlus::SetPenColor(GpPen* pen, uint32_t argb) {
  flat::GdipSetPenColor(P(pen), argb);
}

void Win32GdiPlus::SetPenWidth(GpPen* pen, float width) {
  flat::GdipSetPenWidth(P(pen), width);
}

void Win32GdiPlus::SetPenStartCap(GpPen* pen, LineCap cap) {
  flat::GdipSetPenStartCap(P(pen), static_cast<Gdiplus::LineCap>(cap));
}

void Win32GdiPlus::SetPenEndCap(GpPen* pen, LineCap cap) {
  flat::GdipSetPenEndCap(P(pen), static_cast<Gdiplus::LineCap>(cap));
}

GpSolidFill* Win32GdiPlus::CreateSolidFill(uint32_t argb) {
  Gdiplus::GpSolidFill* brush = nullptr;
  if (flat::GdipCreateSolidFill(argb, &brush) != Gdiplus::Ok) return nullptr;
  return reinterpret_cast<GpSolidFill*>(brush);
}

void Win32GdiPlus::DeleteBrush(GpSolidFill* brush) {
  // The flat API deletes brushes through the base brush type, hence the second cast.
  if (brush != nullptr) flat::GdipDeleteBrush(reinterpret_cast<Gdiplus::GpBrush*>(B(brush)));
}

void Win32GdiPlus::SetSolidFillColor(GpSolidFill* brush, uint32_t argb) {
  flat::GdipSetSolidFillColor(B(brush), argb);
}

void Win32GdiPlus::FillEllipseI(GpGraphics* graphics, GpSolidFill* brush, int32_t x, int32_t y,
                                int32_t width, int32_t height) {
  // x and y are the corner of the bounding box, not the centre: a circle of radius 5 about (20,
  // 20) is passed as 15, 15, 10, 10.
  flat::GdipFillEllipseI(G(graphics), reinterpret_cast<Gdiplus::GpBrush*>(B(brush)), x, y, width,
                         height);
}

void Win32GdiPlus::DrawEllipseI(GpGraphics* graphics, GpPen* pen, int32_t x, int32_t y,
                                int32_t width, int32_t height) {
  // The pen is centred on the outline, so a width of 4 reaches 2 units outside the box.
  flat::GdipDrawEllipseI(G(graphics), P(pen), x, y, width, height);
}

void Win32GdiPlus::DrawLineI(GpGraphics* graphics, GpPen* pen, int32_t x1, int32_t y1, int32_t x2,
                             int32_t y2) {
  flat::GdipDrawLineI(G(graphics), P(pen), x1, y1, x2, y2);
}

}  // namespace velmorant
