/*
 * Offers GDI+ style calls on top of cairo. Graphics handles are targets lent out by a cache, while
 * pens and brushes are small records kept in State until deleted. Each drawing call reads its pen
 * or brush at that moment, shifts the coordinates by half a pixel, builds a CairoPrimitive and
 * lets Paint pass it to the SpanOverlay. The smoothing mode is held only in the cairo context and
 * read back for every shape.
 */
#include "platform/cairo/cairo_gdiplus.h"

#include <cairo.h>

#include <cassert>
#include <optional>
#include <vector>

#include "platform/cairo/cairo_primitive.h"
#include "platform/cairo/cairo_target_cache.h"
#include "platform/cairo/span_overlay.h"

namespace velmorant {

// Adds nothing to CairoTarget, so the pointer the cache returns serves directly as the handle.
struct GpGraphics : CairoTarget {};

struct GpPen {
  uint32_t argb = 0;
  double width = 1;
  LineCap start_cap = LineCap::Flat;
  LineCap end_cap = LineCap::Flat;
};

struct GpSolidFill {
  uint32_t argb = 0;
};

namespace {

// GDI+ puts pixel centres on integer coordinates, cairo puts pixel corners there.
constexpr double kPixelCentre = 0.5;

SolidColor FromArgb(uint32_t argb) {
  // For example, 0x80FF0000 gives red 1.0 and alpha 128 / 255, about 0.5; the colours are not
  // multiplied by alpha.
  const auto channel = [argb](int shift) { return ((argb >> shift) & 0xFF) / 255.0; };
  return {channel(16), channel(8), channel(0), channel(24)};
}

// Flat leaves the switch and shares the final return with values outside the enumeration; without
// a default label, compilers can warn about a cap added later.
cairo_line_cap_t ToCairoCap(LineCap cap) {
  switch (cap) {
    case LineCap::Square:
      return CAIRO_LINE_CAP_SQUARE;
    case LineCap::Round:
      return CAIRO_LINE_CAP_ROUND;
    case LineCap::Flat:
      break;
  }
  return CAIRO_LINE_CAP_BUTT;
}

// The ellipse inscribed in the integer box, in cairo's coordinates; a stroke
// when `width` is given.
CairoPrimitive BoxEllipse(GpGraphics* graphics, int32_t x, int32_t y, int32_t width,
                          int32_t height, std::optional<double> stroke_width = std::nullopt) {
  // A box at 0 with width 10 gives centre 5.5 and radius 5, so the edge runs from 0.5 to 10.5,
  // through the centres of pixels 0 and 10.
  const double cx = x + width / 2.0 + kPixelCentre;
  const double cy = y + height / 2.0 + kPixelCentre;
  // Needs a non-null graphics, which both callers check first.
  const cairo_antialias_t antialias = cairo_get_antialias(graphics->Context());
  return stroke_width ? CairoPrimitive::OutlinedEllipse(cx, cy, width / 2.0, height / 2.0,
                                                        *stroke_width, antialias)
                      : CairoPrimitive::FilledEllipse(cx, cy, width / 2.0, height / 2.0, antialias);
}

template <typename T>
T* Keep(std::vector<std::unique_ptr<T>>& store, T item) {
  // Each item has its own allocation, so handles stay valid while the vector grows and moves its
  // pointers.
  store.push_back(std::make_unique<T>(item));
  return store.back().get();
}

template <typename T>
void Drop(std::vector<std::unique_ptr<T>>& store, T* item) {
  // Compares addresses only, so null matches no entry and deleting it does nothing.
  std::erase_if(store, [item](const std::unique_ptr<T>& kept) { return kept.get() == item; });
}

}  // namespace

struct CairoGdiPlus::State {
  SpanOverlay overlay;
  CairoTargetCache<GpGraphics> targets;
  std::vector<std::unique_ptr<GpPen>> pens;
  std::vector<std::unique_ptr<GpSolidFill>> brushes;
};

CairoGdiPlus::CairoGdiPlus() : state_(std::make_unique<State>()) {}

CairoGdiPlus::~CairoGdiPlus() = default;

void CairoGdiPlus::BitBlt(const PixelBitmap& target, PixelRect rect, const PixelBitmap* source,
                          RasterOp op) {
  // The target is announced before and after because its pixels change; the source, which may be
  // null, is only read.
  state_->targets.BeforeRawAccess(target);
  if (source != nullptr) state_->targets.BeforeRawAccess(*source);
  state_->overlay.BitBlt(target, rect, source, op);
  state_->targets.AfterRawWrite(target);
}

GpGraphics* CairoGdiPlus::CreateFromBitmap(const PixelBitmap& bitmap) {
  GpGraphics* graphics = state_->targets.Acquire(bitmap);
  // A new GDI+ surface draws without antialiasing until told otherwise.
  if (graphics != nullptr) cairo_set_antialias(graphics->Context(), CAIRO_ANTIALIAS_NONE);
  return graphics;
}

void CairoGdiPlus::DeleteGraphics(GpGraphics* graphics) {
  assert(graphics == nullptr || cairo_status(graphics->Context()) == CAIRO_STATUS_SUCCESS);
  state_->targets.Release(graphics);
}

void CairoGdiPlus::SetSmoothingMode(GpGraphics* graphics, SmoothingMode mode) {
  if (graphics == nullptr) return;
  cairo_set_antialias(graphics->Context(), mode == SmoothingMode::AntiAlias ? CAIRO_ANTIALIAS_GRAY
                                                                            : CAIRO_ANTIALIAS_NONE);
}

GpPen* CairoGdiPlus::CreatePen1(uint32_t argb, float width) {
  // The caps are not set here and keep their Flat default until a cap setter is called.
  return Keep(state_->pens, GpPen{.argb = argb, .width = width});
}

void CairoGdiPlus::DeletePen(GpPen* pen) {
  Drop(state_->pens, pen);
}

void CairoGdiPlus::SetPenColor(GpPen* pen, uint32_t argb) {
  // Strokes already drawn keep their colour; the new one applies from the next drawing call.
  if (pen != nullptr) pen->argb = argb;
}

void CairoGdiPlus::SetPenWidth(GpPen* pen, float width) {
  if (pen != nullptr) pen->width = width;
}

void CairoGdiPlus::SetPenStartCap(GpPen* pen, LineCap cap) {
  if (pen != nullptr) pen->start_cap = cap;
}

void CairoGdiPlus::SetPenEndCap(GpPen* pen, LineCap cap) {
  if (pen != nullptr) pen->end_cap = cap;
}

GpSolidFill* CairoGdiPlus::CreateSolidFill(uint32_t argb) {
  return Keep(state_->brushes, GpSolidFill{.argb = argb});
}

void CairoGdiPlus::DeleteBrush(GpSolidFill* brush) {
  Drop(state_->brushes, brush);
}

void CairoGdiPlus::SetSolidFillColor(GpSolidFill* brush, uint32_t argb) {
  if (brush != nullptr) brush->argb = argb;
}

void CairoGdiPlus::FillEllipseI(GpGraphics* graphics, GpSolidFill* brush, int32_t x, int32_t y,
                                int32_t width, int32_t height) {
  if (graphics == nullptr || brush == nullptr) return;
  Paint(graphics, BoxEllipse(graphics, x, y, width, height), brush->argb);
}

void CairoGdiPlus::DrawEllipseI(GpGraphics* graphics, GpPen* pen, int32_t x, int32_t y,
                                int32_t width, int32_t height) {
  if (graphics == nullptr || pen == nullptr) return;
  Paint(graphics, BoxEllipse(graphics, x, y, width, height, pen->width), pen->argb);
}

void CairoGdiPlus::DrawLineI(GpGraphics* graphics, GpPen* pen, int32_t x1, int32_t y1, int32_t x2,
                             int32_t y2) {
  if (graphics == nullptr || pen == nullptr) return;
  // cairo has one cap per stroke; the renderer always gives both ends the same.
  Paint(graphics,
        CairoPrimitive::Segment(x1 + kPixelCentre, y1 + kPixelCentre, x2 + kPixelCentre,
                                y2 + kPixelCentre, pen->width, ToCairoCap(pen->end_cap),
                                cairo_get_antialias(graphics->Context())),
        pen->argb);
}

void CairoGdiPlus::Paint(GpGraphics* graphics, const CairoPrimitive& primitive, uint32_t argb) {
  // The clip is the whole bitmap, as a graphics here carries no smaller drawing area. It must not
  // be null, which the drawing methods check before they call.
  state_->overlay.Paint(*graphics, {0, 0, graphics->side, graphics->side}, primitive,
                        FromArgb(argb));
}

size_t CairoGdiPlus::CachedSpanBytes() const {
  return state_->overlay.CachedBytes();
}

}  // namespace velmorant
