/*
 * Carries out Direct2D style drawing on bitmap memory through one reusable canvas. CreateCanvas
 * binds it to a cached cairo target, the setters record pen and brush, and each shape becomes a
 * CairoPrimitive that Paint sends to the SpanOverlay with the clip and colour. ReleaseCanvas gives
 * the target back to the cache. BitBlt works on the same overlay and cache as the canvas.
 */
#include "platform/cairo/cairo_direct2d.h"

#include <cairo.h>

#include <algorithm>
#include <cassert>

#include "platform/cairo/cairo_primitive.h"
#include "platform/cairo/cairo_target_cache.h"
#include "platform/cairo/span_overlay.h"

namespace velmorant {

namespace {

// The canvas strokes lines between pixel centres; Direct2D puts pixel corners
// on integer coordinates, as cairo does.
constexpr double kPixelCentre = 0.5;

SolidColor ToSolid(ColorRef color, double opacity) {
  return {RedOf(color) / 255.0, GreenOf(color) / 255.0, BlueOf(color) / 255.0, opacity};
}

}  // namespace

class CairoDirect2D::Canvas final : public Direct2DCanvas {
 public:
  CairoTargetCache<CairoTarget>& Targets() { return targets_; }
  SpanOverlay& Overlay() { return overlay_; }

  void Bind(const PixelBitmap& bitmap, int32_t width, int32_t height) {
    // The same canvas object is handed out each time, so the previous target is released first and
    // the state is reset to keep old pens and brushes from carrying over.
    Unbind();
    state_ = Direct2DDrawState{};
    target_ = targets_.Acquire(bitmap);
    if (target_ == nullptr) return;
    // A width of 300 on a bitmap of side 256 is cut to 256 and a negative one becomes 0, so the
    // clip stays within the bitmap.
    clip_ = {0, 0, std::clamp(width, 0, bitmap.Side()), std::clamp(height, 0, bitmap.Side())};
    cairo_t* context = target_->Context();
    if (width < bitmap.Side() || height < bitmap.Side()) {
      cairo_rectangle(context, 0, 0, clip_.width, clip_.height);
      cairo_clip(context);
    }
    ApplyAntialias();
  }

  void Unbind() {
    // A cairo context keeps its first error and ignores later drawing, so one check at the end is
    // enough.
    assert(target_ == nullptr || cairo_status(target_->Context()) == CAIRO_STATUS_SUCCESS);
    // Null is passed when nothing was bound, as on the first Bind.
    targets_.Release(target_);
    target_ = nullptr;
  }

  void BeginDraw() override {}

  // cairo has no device to lose: only a bitmap it could not draw on misses.
  bool EndDraw() override {
    if (target_ == nullptr) return false;
    // Completes any drawing cairo still holds back, so the pixels can be read directly from
    // memory.
    cairo_surface_flush(target_->surface.get());
    return true;
  }

  void SetAntialiasMode(AntialiasMode mode) override {
    state_.antialias = mode;
    ApplyAntialias();
  }

  void SetPenWidth(int32_t width) override { state_.pen_width = width; }
  void SetPenColor(ColorRef color) override { state_.pen_color = color; }
  void SetBrushColor(ColorRef color) override { state_.brush_color = color; }
  void SetBrushStyle(BrushStyle style) override { state_.brush_style = style; }

  void SetBrushOpacity(float opacity) override {
    state_.brush_opacity = std::clamp(opacity, 0.0f, 1.0f);
  }

  void FillEllipse(float cx, float cy, float rx, float ry) override {
    Paint(CairoPrimitive::FilledEllipse(cx, cy, rx, ry, Antialias()), BrushColor());
  }

  void Ellipse(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override {
    const double left = x1;
    const double top = y1;
    const double right = x2;
    const double bottom = y2;
    const double cx = (left + right) / 2;
    const double cy = (top + bottom) / 2;
    // The outline has to stay inside the box: from 0 to 10 the centre is 5 and the radius 4.5, so
    // a pen one pixel wide reaches exactly 0 and 10.
    const double rx = (right - left - 1) / 2;
    const double ry = (bottom - top - 1) / 2;
    const CairoPrimitive fill = CairoPrimitive::FilledEllipse(cx, cy, rx, ry, Antialias());
    if (!fill.Visible()) return;
    if (state_.brush_style != BrushStyle::Clear) Paint(fill, BrushColor());
    Paint(CairoPrimitive::OutlinedEllipse(cx, cy, rx, ry, state_.pen_width, Antialias()),
          ToSolid(state_.pen_color, 1));
  }

  void MoveTo(int32_t x, int32_t y) override {
    state_.pen_x = x;
    state_.pen_y = y;
  }

  void LineTo(int32_t x, int32_t y) override {
    // A horizontal line one pixel wide at y = 3 is centred on 3.5 and fills row 3 alone; centred
    // on 3.0 it would straddle two rows.
    Paint(CairoPrimitive::Segment(state_.pen_x + kPixelCentre, state_.pen_y + kPixelCentre,
                                  x + kPixelCentre, y + kPixelCentre, state_.pen_width,
                                  CAIRO_LINE_CAP_BUTT, Antialias()),
          ToSolid(state_.pen_color, 1));
    MoveTo(x, y);
  }

 private:
  cairo_antialias_t Antialias() const {
    return state_.antialias == AntialiasMode::Aliased ? CAIRO_ANTIALIAS_NONE
                                                      : CAIRO_ANTIALIAS_GRAY;
  }

  void ApplyAntialias() {
    if (target_ != nullptr) cairo_set_antialias(target_->Context(), Antialias());
  }

  SolidColor BrushColor() const { return ToSolid(state_.brush_color, state_.brush_opacity); }

  // With no target bound, shapes are dropped, yet the setters and the pen position still work.
  void Paint(const CairoPrimitive& primitive, const SolidColor& color) {
    if (target_ != nullptr) overlay_.Paint(*target_, clip_, primitive, color);
  }

  SpanOverlay overlay_;
  CairoTargetCache<CairoTarget> targets_;
  CairoTarget* target_ = nullptr;
  PixelRect clip_;
  Direct2DDrawState state_;
};

CairoDirect2D::CairoDirect2D() : canvas_(std::make_unique<Canvas>()) {}

CairoDirect2D::~CairoDirect2D() = default;

void CairoDirect2D::BitBlt(const PixelBitmap& target, PixelRect rect, const PixelBitmap* source,
                           RasterOp op) {
  CairoTargetCache<CairoTarget>& targets = canvas_->Targets();
  // The copy touches pixels without going through a cairo context, so the cache is told of both
  // bitmaps beforehand and of the written one afterwards.
  targets.BeforeRawAccess(target);
  if (source != nullptr) targets.BeforeRawAccess(*source);
  canvas_->Overlay().BitBlt(target, rect, source, op);
  targets.AfterRawWrite(target);
}

Direct2DCanvas& CairoDirect2D::CreateCanvas(const PixelBitmap& bitmap, int32_t width,
                                            int32_t height) {
  canvas_->Bind(bitmap, width, height);
  return *canvas_;
}

void CairoDirect2D::ReleaseCanvas(Direct2DCanvas& canvas) {
  if (&canvas == canvas_.get()) canvas_->Unbind();
}

size_t CairoDirect2D::CachedSpanBytes() const {
  return canvas_->Overlay().CachedBytes();
}

}  // namespace velmorant
