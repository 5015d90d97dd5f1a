/*
 * Joins a clock model, two bitmaps and one cairo back-end into a dial that needs no window. The
 * constructor fills the model before it builds the renderer over it; RenderShown then stores the
 * time and draws.
 */
#include "platform/cairo/offscreen_dial.h"

#include "platform/cairo/cairo_direct2d.h"
#include "platform/cairo/cairo_gdiplus.h"
#include "render/direct2d_renderer.h"
#include "render/gdiplus_renderer.h"

namespace velmorant {

OffscreenDial::OffscreenDial(int32_t side, const Clock& clock, BackendKind kind)
    : clock_(clock), face_(side), frame_(side) {
  model_.placement = {0, 0, side, side};
  model_.FaceBitmap = face_.View();
  model_.FrameBitmap = frame_.View();
  BuildDialGeometry(side, model_.geometry);
  if (kind == BackendKind::GdiPlus) {
    gdiplus_ = std::make_unique<CairoGdiPlus>();
    renderer_ = std::make_unique<GdiPlusRenderer>(model_, clock_, *gdiplus_);
  } else {
    direct2d_ = std::make_unique<CairoDirect2D>();
    renderer_ = std::make_unique<Direct2DRenderer>(model_, clock_, *direct2d_);
  }
}

// Defined here because the owned back-ends are complete types only in this file.
OffscreenDial::~OffscreenDial() = default;

void OffscreenDial::RenderShown() {
  const LocalDateTime now = clock_.Now();
  // 15:04:05 is stored as 3, 4, 5; noon and midnight both give hour 0.
  model_.shown = {now.Hour() % 12, now.Minute(), now.Second()};
  renderer_->RenderFace();
  renderer_->RenderFrame();
}

size_t OffscreenDial::CachedSpanBytes() const {
  return gdiplus_ ? gdiplus_->CachedSpanBytes() : direct2d_->CachedSpanBytes();
}

}  // namespace velmorant
