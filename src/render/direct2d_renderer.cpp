#include "render/direct2d_renderer.h"

#include "render/rounding.h"
#include "render/second_hand_area.h"

namespace velmorant {
namespace {

// One canvas per stage call; the drawing pass is ended and the canvas
// released however the call ends.
class CanvasPass {
 public:
  CanvasPass(Direct2DApi& api, const PixelBitmap& bitmap, int32_t width, int32_t height)
      : api_(api), canvas_(api.CreateCanvas(bitmap, width, height)) {
    canvas_.BeginDraw();
  }
  ~CanvasPass() {
    End();
    api_.ReleaseCanvas(canvas_);
  }
  CanvasPass(const CanvasPass&) = delete;
  CanvasPass& operator=(const CanvasPass&) = delete;
  Direct2DCanvas& operator*() const { return canvas_; }

  // Whether the pass reached the bitmap.
  bool End() {
    if (!ended_) {
      ended_ = true;
      reached_ = canvas_.EndDraw();
    }
    return reached_;
  }

 private:
  Direct2DApi& api_;
  Direct2DCanvas& canvas_;
  bool ended_ = false;
  bool reached_ = false;
};

// A circle of radius r centred on the middle of pixel (x, y), filled and
// outlined one pixel wide in the pen's colour, so it covers r + 0.5.
void Disc(Direct2DCanvas& canvas, int32_t r, int32_t x, int32_t y) {
  canvas.Ellipse(x - r, y - r, x + r + 1, y + r + 1);
}

void Line(Direct2DCanvas& canvas, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  canvas.MoveTo(x1, y1);
  canvas.LineTo(x2, y2);
}

void PenAndBrush(Direct2DCanvas& canvas, ColorRef color) {
  canvas.SetPenColor(color);
  canvas.SetBrushColor(color);
}

}  // namespace

void Direct2DRenderer::DrawFace(int32_t hour, int32_t minute) {
  const FaceSettings& s = model_.settings;
  const DialGeometry& g = model_.geometry;
  const int32_t side = model_.placement.Fw;
  const int32_t height = model_.placement.Fh;
  const int32_t cx = side / 2;
  const int32_t cy = height / 2;

  CanvasPass pass(api_, model_.FaceBitmap, side, height);
  Direct2DCanvas& c = *pass;
  c.SetAntialiasMode(AntialiasMode::PerPrimitive);

  c.SetPenWidth(1);
  PenAndBrush(c, s.BKColor);
  c.SetBrushOpacity(static_cast<float>(s.BackAlpha) / 255.0f);
  const int32_t inset = s.Frame ? 4 : 0;
  const auto back_radius = static_cast<float>(side / 2 - inset);
  c.FillEllipse(static_cast<float>(cx), static_cast<float>(cy), back_radius, back_radius);
  c.SetBrushOpacity(1.0f);

  if (s.Frame) {
    const int32_t w = Round(side / 40.0);
    c.SetPenWidth(w);
    c.SetBrushStyle(BrushStyle::Clear);
    PenAndBrush(c, s.FrameColor);
    c.Ellipse(w / 2, w / 2, side - w / 2, height - w / 2);
    c.SetBrushStyle(BrushStyle::Solid);
  }

  // Emblem: a dot above the centre and eight aliased strokes whose flat ends
  // are lengthened by half a pen width, so the corners close.
  c.SetPenWidth(1);
  PenAndBrush(c, s.HandsColor);
  const int32_t e = cy + 2 * g.HourMarkPoints[1].y - g.HourMarkPoints[0].y;
  Disc(c, Round(side / 60.0), cx + g.HourMarkPoints[0].x, e);

  const int32_t v = Round(side / 100.0);
  c.SetPenWidth(v);
  const int32_t st = Round(side / 22.0);
  const int32_t u = Round(st / 1.3);
  const int32_t y0 = e + u;
  const int32_t p = v / 2;
  const int32_t q = v % 2;
  c.SetAntialiasMode(AntialiasMode::Aliased);
  Line(c, cx, y0, cx + st + p + q, y0);
  Line(c, cx + st, y0, cx + st, y0 - u - p);
  Line(c, cx, y0, cx - st - p, y0);
  Line(c, cx - st, y0, cx - st, y0 + st - p);
  Line(c, cx, y0, cx, y0 + 2 * st + p + q);
  Line(c, cx, y0 + 2 * st, cx - st - p, y0 + 2 * st);
  Line(c, cx, y0 + st, cx + st + p + q, y0 + st);
  Line(c, cx + st, y0 + st, cx + st, y0 + 2 * st + p + q);
  c.SetAntialiasMode(AntialiasMode::PerPrimitive);

  if (s.Dots) {
    c.SetPenWidth(1);
    PenAndBrush(c, s.DotsColor);
    const int32_t r = Round(side / 300.0);
    for (const DialPoint& mark : g.MinuteMarkPoints) Disc(c, r, cx + mark.x, cy + mark.y);
  }

  if (s.Spots) {
    c.SetPenWidth(1);
    PenAndBrush(c, s.SpotsColor);
    const int32_t r = Round(side / 70.0);
    for (const DialPoint& mark : g.HourMarkPoints) Disc(c, r, cx + mark.x, cy + mark.y);
    const int32_t quarter = Round(side / 40.0);
    for (int k : {0, 3, 6, 9}) {
      Disc(c, quarter, cx + g.HourMarkPoints[k].x, cy + g.HourMarkPoints[k].y);
    }
  }

  PenAndBrush(c, s.HandsColor);
  c.SetPenWidth(Round(side / 30.0));
  const DialPoint hour_tip = g.HourHandPoints[hour * 60 + minute];
  Line(c, cx, cy, cx + hour_tip.x, cy + hour_tip.y);
  const DialPoint minute_tip = g.MinuteHandPoints[minute];
  Line(c, cx, cy, cx + minute_tip.x, cy + minute_tip.y);

  c.SetPenWidth(1);
  PenAndBrush(c, s.PinColor);
  Disc(c, Round(side / 40.0), cx, cy);

  // The face bitmap was cleared for this pass: without it the dial would
  // stay blank until the minute changes.
  if (!pass.End()) MarkFaceStale();
}

void Direct2DRenderer::DrawSecondHand(int32_t second) {
  const DialGeometry& g = model_.geometry;
  const int32_t side = model_.placement.Fw;
  const int32_t cx = side / 2;
  const int32_t cy = side / 2;

  CanvasPass pass(api_, model_.FrameBitmap, side, side);
  Direct2DCanvas& c = *pass;
  c.SetAntialiasMode(AntialiasMode::PerPrimitive);
  PenAndBrush(c, model_.settings.SecColor);

  // One chain: tip to centre to the stem's end, then on along the
  // counterweight, which gets its rounded ends from two discs.
  const DialPoint tip = g.MinuteMarkPoints[second];
  const DialPoint stem_end = g.CounterweightStartPoints[second];
  const DialPoint weight_end = g.CounterweightEndPoints[second];
  c.SetPenWidth(PointerWidth(side));
  c.MoveTo(cx + tip.x, cy + tip.y);
  c.LineTo(cx, cy);
  c.LineTo(cx + stem_end.x, cy + stem_end.y);
  const int32_t weight_width = CounterweightWidth(side);
  c.SetPenWidth(weight_width);
  c.LineTo(cx + weight_end.x, cy + weight_end.y);

  const int32_t k = weight_width / 2 - 1;
  c.SetPenWidth(1);
  Disc(c, k, cx + weight_end.x, cy + weight_end.y);
  Disc(c, k, cx + stem_end.x, cy + stem_end.y);
  Disc(c, Round(side / 80.0), cx, cy);
}

}  // namespace velmorant
