/*
 * Paints the dial and the second hand through GDI+'s flat calls, at the moments the shared stage
 * logic chooses. DrawFace paints onto the cleared FaceBitmap from back to front, so the order of
 * its steps decides what covers what. DrawSecondHand paints over FrameBitmap, which already holds
 * a copy of the face. Both open a drawing surface for the length of the call, share one pen and
 * one brush, and add the model's centre-relative points to the middle of the window.
 */
#include "render/gdiplus_renderer.h"

#include "render/rounding.h"
#include "render/second_hand_area.h"

namespace velmorant {
namespace {

// GDI+ colour: alpha, then red, green, blue from high byte to low.
constexpr uint32_t ToArgb(int32_t alpha, ColorRef color) {
  // ColorRef keeps red in the low byte and GDI+ wants blue there, so the bytes swap ends: 0x804000
  // at alpha 128 becomes 0x80004080.
  return static_cast<uint32_t>(alpha) << 24 | uint32_t{RedOf(color)} << 16 |
         uint32_t{GreenOf(color)} << 8 | uint32_t{BlueOf(color)};
}

// One drawing surface per stage call, deleted however the call ends.
class Graphics {
 public:
  Graphics(GdiPlusApi& api, const PixelBitmap& bitmap)
      : api_(api), graphics_(api.CreateFromBitmap(bitmap)) {}
  ~Graphics() { api_.DeleteGraphics(graphics_); }
  // A copy would delete the same GDI+ surface a second time.
  Graphics(const Graphics&) = delete;
  Graphics& operator=(const Graphics&) = delete;
  GpGraphics* get() const { return graphics_; }

 private:
  GdiPlusApi& api_;
  GpGraphics* graphics_;
};

}  // namespace

// Normally the first face makes them; a frame drawn before any face (the
// clock started at 0:00, when ShownTime already matches) must not draw with
// no pen.
void GdiPlusRenderer::EnsureDialPenAndBrush() {
  if (!DialBrush) DialBrush.reset(api_.CreateSolidFill(0xFFFFFFFF));
  if (!DialPen) DialPen.reset(api_.CreatePen1(0xFFFFFFFF, 1.0f));
}

void GdiPlusRenderer::DrawFace(int32_t hour, int32_t minute) {
  const FaceSettings& s = model_.settings;
  const DialGeometry& g = model_.geometry;
  const int32_t side = model_.placement.Fw;
  const int32_t height = model_.placement.Fh;
  const int32_t cx = side / 2;
  const int32_t cy = height / 2;

  Graphics graphics(api_, model_.FaceBitmap);
  GpGraphics* gr = graphics.get();
  EnsureDialPenAndBrush();
  GpSolidFill* brush = DialBrush.get();
  GpPen* pen = DialPen.get();
  api_.SetSmoothingMode(gr, SmoothingMode::AntiAlias);

  // A disc of even diameter d centred on (x, y).
  const auto disc = [&](int32_t d, int32_t x, int32_t y) {
    // With an odd d the halving would truncate and shift the disc, so callers pass diameters
    // through Even first.
    api_.FillEllipseI(gr, brush, x - d / 2, y - d / 2, d, d);
  };
  const auto set_pen = [&](ColorRef color, int32_t width, LineCap cap) {
    api_.SetPenColor(pen, ToArgb(255, color));
    api_.SetPenWidth(pen, static_cast<float>(width));
    api_.SetPenStartCap(pen, cap);
    api_.SetPenEndCap(pen, cap);
  };

  // Back face, the only translucent element.
  api_.SetSolidFillColor(brush, ToArgb(s.BackAlpha, s.BKColor));
  // With a frame the translucent disc starts 4 pixels in, so its edge lies under the ring. The
  // extra 1 is there because pixel centres lie on integers: an unframed box from 0 must end at
  // side - 1.
  const int32_t inset = s.Frame ? 4 : 0;
  api_.FillEllipseI(gr, brush, inset, inset, side - 2 * inset - 1, height - 2 * inset - 1);

  if (s.Frame) {
    // The pen straddles the outline, so the box is moved in by half its width. At side 540, w is
    // 14 and the box runs from 7 to 532, which puts the ring's outer edges at 0 and 539.
    const int32_t w = Round(side / 40.0);
    api_.SetPenWidth(pen, static_cast<float>(w));
    api_.SetPenColor(pen, ToArgb(255, s.FrameColor));
    api_.DrawEllipseI(gr, pen, w / 2, w / 2, side - w - 1, height - w - 1);
  }

  // Emblem: a dot on the vertical above the centre, level with the 1 o'clock
  // mark mirrored, and a figure of eight aliased strokes below it.
  api_.SetSolidFillColor(brush, ToArgb(255, s.HandsColor));
  // Reflects mark 0 about the height of mark 1: with offsets of -100 and -87 the dot sits at cy -
  // 74.
  const int32_t e = cy + 2 * g.HourMarkPoints[1].y - g.HourMarkPoints[0].y;
  disc(Even(Round(side / 30.0)), cx + g.HourMarkPoints[0].x, e);

  api_.SetSmoothingMode(gr, SmoothingMode::Default);
  // At side 540 the strokes are 5 wide, st is 25 and u is 19, so the figure's crossing lies 19
  // pixels below the dot's centre.
  const int32_t v = Round(side / 100.0);
  set_pen(s.HandsColor, v, LineCap::Square);
  const int32_t st = Round(side / 22.0);
  const int32_t u = Round(st / 1.3);
  const int32_t y0 = e + u;
  // Square caps run half a pen width past each end, which closes the corners where two strokes
  // meet.
  api_.DrawLineI(gr, pen, cx, y0, cx + st, y0);
  api_.DrawLineI(gr, pen, cx + st, y0, cx + st, e);
  api_.DrawLineI(gr, pen, cx, y0, cx - st, y0);
  api_.DrawLineI(gr, pen, cx - st, y0, cx - st, y0 + st - v);
  api_.DrawLineI(gr, pen, cx, y0, cx, y0 + 2 * st);
  api_.DrawLineI(gr, pen, cx, y0 + 2 * st, cx - st, y0 + 2 * st);
  api_.DrawLineI(gr, pen, cx, y0 + st, cx + st, y0 + st);
  api_.DrawLineI(gr, pen, cx + st, y0 + st, cx + st, y0 + 2 * st);
  api_.SetSmoothingMode(gr, SmoothingMode::AntiAlias);

  if (s.Dots) {
    api_.SetSolidFillColor(brush, ToArgb(255, s.DotsColor));
    // The added 1 keeps a dot one pixel wide even where n rounds to 0. At side 540, n is 4 and the
    // box is 5 wide, starting 3 before the mark.
    const int32_t n = Round(side / 150.0);
    for (const DialPoint& mark : g.MinuteMarkPoints) {
      api_.FillEllipseI(gr, brush, cx + mark.x - (n / 2 + 1), cy + mark.y - (n / 2 + 1), n + 1,
                        n + 1);
    }
  }

  if (s.Spots) {
    api_.SetSolidFillColor(brush, ToArgb(255, s.SpotsColor));
    const int32_t spot = Even(Round(side / 35.0));
    for (const DialPoint& mark : g.HourMarkPoints) disc(spot, cx + mark.x, cy + mark.y);
    const int32_t quarter = Even(Round(side / 20.0));
    // The quarter marks are painted again, larger and in the same opaque colour, so they hide the
    // small spots beneath: 28 over 16 at side 540.
    for (int k : {0, 3, 6, 9}) {
      disc(quarter, cx + g.HourMarkPoints[k].x, cy + g.HourMarkPoints[k].y);
    }
  }

  set_pen(s.HandsColor, Round(side / 30.0), LineCap::Flat);
  // One entry per minute of twelve hours, so hour must be 0..11: 10:15 reads entry 615, and 11:59
  // reads 719.
  const DialPoint hour_tip = g.HourHandPoints[hour * 60 + minute];
  api_.DrawLineI(gr, pen, cx, cy, cx + hour_tip.x, cy + hour_tip.y);
  const DialPoint minute_tip = g.MinuteHandPoints[minute];
  api_.DrawLineI(gr, pen, cx, cy, cx + minute_tip.x, cy + minute_tip.y);

  api_.SetSolidFillColor(brush, ToArgb(255, s.PinColor));
  disc(Even(Round(side / 20.0)), cx, cy);
}

// Erases nothing itself. A tick removes the old hand by restoring the boxes of SecondHandArea, so
// whatever is drawn here must stay inside them; a wider pen or a longer line needs larger boxes.
void GdiPlusRenderer::DrawSecondHand(int32_t second) {
  const FaceSettings& s = model_.settings;
  const DialGeometry& g = model_.geometry;
  const int32_t side = model_.placement.Fw;
  const int32_t cx = side / 2;
  const int32_t cy = model_.placement.Fh / 2;

  Graphics graphics(api_, model_.FrameBitmap);
  GpGraphics* gr = graphics.get();
  EnsureDialPenAndBrush();
  GpPen* pen = DialPen.get();
  GpSolidFill* brush = DialBrush.get();
  api_.SetSmoothingMode(gr, SmoothingMode::AntiAlias);

  api_.SetPenColor(pen, ToArgb(255, s.SecColor));
  api_.SetPenWidth(pen, static_cast<float>(PointerWidth(side)));
  api_.SetPenStartCap(pen, LineCap::Flat);
  api_.SetPenEndCap(pen, LineCap::Flat);
  const DialPoint tip = g.MinuteMarkPoints[second];
  const DialPoint stem_end = g.CounterweightStartPoints[second];
  const DialPoint weight_end = g.CounterweightEndPoints[second];
  api_.DrawLineI(gr, pen, cx, cy, cx + tip.x, cy + tip.y);
  api_.DrawLineI(gr, pen, cx, cy, cx + stem_end.x, cy + stem_end.y);

  api_.SetPenWidth(pen, static_cast<float>(CounterweightWidth(side)));
  // Round caps reach half the width past the ends, 4 pixels at side 540, within the 8-pixel margin
  // of the stem's box.
  api_.SetPenStartCap(pen, LineCap::Round);
  api_.SetPenEndCap(pen, LineCap::Round);
  api_.DrawLineI(gr, pen, cx + stem_end.x, cy + stem_end.y, cx + weight_end.x, cy + weight_end.y);

  api_.SetSolidFillColor(brush, ToArgb(255, s.SecColor));
  const int32_t hub = Even(Round(side / 40.0));
  api_.FillEllipseI(gr, brush, cx - hub / 2, cy - hub / 2, hub, hub);
}

}  // namespace velmorant
