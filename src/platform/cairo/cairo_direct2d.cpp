#include "platform/cairo/cairo_direct2d.h"

#include <cairo.h>

#include <algorithm>
#include <cassert>

#include "platform/cairo/cairo_shapes.h"
#include "platform/cairo/cairo_target_cache.h"

namespace velmorant {

namespace {

// The canvas strokes lines between pixel centres; Direct2D puts pixel corners
// on integer coordinates, as cairo does.
constexpr double kPixelCentre = 0.5;

void SetSourceColor(cairo_t* context, ColorRef color, double opacity) {
  cairo_set_source_rgba(context, RedOf(color) / 255.0, GreenOf(color) / 255.0,
                        BlueOf(color) / 255.0, opacity);
}

struct DrawState {
  AntialiasMode antialias = AntialiasMode::PerPrimitive;
  int32_t pen_width = 1;
  ColorRef pen_color = 0;
  ColorRef brush_color = 0;
  BrushStyle brush_style = BrushStyle::Solid;
  double brush_opacity = 1;
  int32_t pen_x = 0;
  int32_t pen_y = 0;
};

}  // namespace

class CairoDirect2D::Canvas final : public Direct2DCanvas {
 public:
  CairoTargetCache<CairoTarget>& Targets() { return targets_; }

  void Bind(const PixelBitmap& bitmap, int32_t width, int32_t height) {
    Unbind();
    state_ = DrawState{};
    target_ = targets_.Acquire(bitmap);
    if (target_ == nullptr) return;
    cairo_t* context = target_->Context();
    if (width < bitmap.Side() || height < bitmap.Side()) {
      cairo_rectangle(context, 0, 0, std::max(width, 0), std::max(height, 0));
      cairo_clip(context);
    }
    ApplyAntialias();
  }

  void Unbind() {
    assert(target_ == nullptr || cairo_status(target_->Context()) == CAIRO_STATUS_SUCCESS);
    targets_.Release(target_);
    target_ = nullptr;
  }

  void BeginDraw() override {}

  void EndDraw() override {
    if (target_ != nullptr) cairo_surface_flush(target_->surface.get());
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
    state_.brush_opacity = std::clamp(static_cast<double>(opacity), 0.0, 1.0);
  }

  void FillEllipse(float cx, float cy, float rx, float ry) override {
    if (target_ == nullptr) return;
    cairo_t* context = target_->Context();
    if (!EllipsePath(context, cx, cy, rx, ry)) return;
    Fill(context);
  }

  void Ellipse(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override {
    if (target_ == nullptr) return;
    cairo_t* context = target_->Context();
    const double left = x1;
    const double top = y1;
    const double right = x2;
    const double bottom = y2;
    const double cx = (left + right) / 2;
    const double cy = (top + bottom) / 2;
    const double rx = (right - left - 1) / 2;
    const double ry = (bottom - top - 1) / 2;
    if (state_.brush_style != BrushStyle::Clear) {
      if (!EllipsePath(context, cx, cy, rx, ry)) return;
      Fill(context);
    }
    if (!EllipsePath(context, cx, cy, rx, ry)) return;
    SetSourceColor(context, state_.pen_color, 1);
    StrokePath(context, state_.pen_width);
  }

  void MoveTo(int32_t x, int32_t y) override {
    state_.pen_x = x;
    state_.pen_y = y;
  }

  void LineTo(int32_t x, int32_t y) override {
    if (target_ != nullptr) {
      cairo_t* context = target_->Context();
      SetSourceColor(context, state_.pen_color, 1);
      StrokeSegment(context, state_.pen_x + kPixelCentre, state_.pen_y + kPixelCentre,
                    x + kPixelCentre, y + kPixelCentre, state_.pen_width, CAIRO_LINE_CAP_BUTT);
    }
    MoveTo(x, y);
  }

 private:
  void ApplyAntialias() {
    if (target_ == nullptr) return;
    cairo_set_antialias(target_->Context(), state_.antialias == AntialiasMode::Aliased
                                                ? CAIRO_ANTIALIAS_NONE
                                                : CAIRO_ANTIALIAS_GRAY);
  }

  void Fill(cairo_t* context) {
    SetSourceColor(context, state_.brush_color, state_.brush_opacity);
    cairo_fill(context);
  }

  CairoTargetCache<CairoTarget> targets_;
  CairoTarget* target_ = nullptr;
  DrawState state_;
};

CairoDirect2D::CairoDirect2D() : canvas_(std::make_unique<Canvas>()) {}

CairoDirect2D::~CairoDirect2D() = default;

void CairoDirect2D::BitBlt(const PixelBitmap& target, PixelRect rect, const PixelBitmap* source,
                           RasterOp op) {
  CairoTargetCache<CairoTarget>& targets = canvas_->Targets();
  targets.BeforeRawAccess(target);
  if (source != nullptr) targets.BeforeRawAccess(*source);
  MemoryRaster().BitBlt(target, rect, source, op);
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

}  // namespace velmorant
