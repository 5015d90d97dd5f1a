/*
 * Checks the GDI+-style calls on Cairo by probing the pixels they leave. A graphics is bound to
 * one bitmap and carries the smoothing mode, while the fixture's pen and brush last for a whole
 * test and keep the width, caps or colour last set on them. DrawOn creates a graphics, sets its
 * mode, draws and deletes it, and the pixels are read after that.
 */
#include "platform/cairo/cairo_gdiplus.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/cairo/cairo_bitmap.h"
#include "platform/pixel_probe.h"

namespace velmorant {
namespace {

// Pen and brush colours hold alpha in the top byte, then red, green and blue, and are not
// premultiplied.
constexpr uint32_t kOpaqueWhite = 0xFFFFFFFF;

class CairoGdiPlusTest : public ::testing::Test {
 protected:
  // A drawing surface for one test step, deleted when it is done.
  template <typename Draw>
  void DrawOn(const PixelBitmap& target, SmoothingMode smoothing, Draw draw) {
    GpGraphics* graphics = api_.CreateFromBitmap(target);
    // A failed ASSERT returns from this helper only; the calling test goes on with nothing drawn.
    ASSERT_NE(graphics, nullptr);
    api_.SetSmoothingMode(graphics, smoothing);
    draw(graphics);
    api_.DeleteGraphics(graphics);
  }

  CairoGdiPlus api_;
  CairoBitmap bitmap_{200};
  PixelBitmap view_ = bitmap_.View();
  // Pen and brush are made through api_, which therefore has to be declared above them.
  GpPen* pen_ = api_.CreatePen1(kOpaqueWhite, 1);
  GpSolidFill* brush_ = api_.CreateSolidFill(kOpaqueWhite);
};

// Pixel centres lie on integer coordinates, so a box centred on a pixel gives
// a shape centred on that pixel's middle.
TEST_F(CairoGdiPlusTest, DiscAndRingAreCentredOnTheirBoxCentrePixel) {
  DrawOn(view_, SmoothingMode::AntiAlias, [&](GpGraphics* g) {
    // The box gives left, top, width and height. The fill ends at 50, the middle of pixel 50, so
    // the probes take 49 as full and 51 as empty and leave the partly covered pixel between them
    // alone.
    api_.FillEllipseI(g, brush_, 30, 30, 20, 20);  // radius 10 around (40, 40)
    api_.SetPenWidth(pen_, 3);
    // With width 3 the ring runs from radius 18.5 to 21.5. To the right that is 158.5 to 161.5,
    // which fills pixels 159 to 161 and leaves 157 and 163 empty.
    api_.DrawEllipseI(g, pen_, 120, 120, 40, 40);  // radius 20 around (140, 140)
  });

  EXPECT_TRUE(SymmetricAbout(view_, 40, 40, 14));
  for (const Probe& probe : {Probe{40, 40, Coverage::Full}, Probe{49, 40, Coverage::Full},
                             Probe{40, 51, Coverage::Empty}}) {
    EXPECT_TRUE(Covered(view_, probe));
  }
  EXPECT_TRUE(SymmetricAbout(view_, 140, 140, 25));
  for (const Probe& probe : {Probe{140, 140, Coverage::Empty}, Probe{157, 140, Coverage::Empty},
                             Probe{160, 140, Coverage::Full}, Probe{140, 120, Coverage::Full},
                             Probe{140, 123, Coverage::Empty}, Probe{163, 140, Coverage::Empty}}) {
    EXPECT_TRUE(Covered(view_, probe));
  }
}

TEST_F(CairoGdiPlusTest, EllipseOutlineKeepsThePenWidthWhateverItsProportions) {
  DrawOn(view_, SmoothingMode::AntiAlias,
         [&](GpGraphics* g) { api_.DrawEllipseI(g, pen_, 60, 90, 80, 20); });

  // The radii are 40 and 10 around (100, 100), and the pen of width 1 covers 89.5 to 90.5 at the
  // top, exactly row 90. A pen scaled with the shape would be four times as wide at the sides and
  // could reach columns 58 and 142.
  for (const Probe& probe : {Probe{100, 90, Coverage::Full}, Probe{100, 110, Coverage::Full},
                             Probe{100, 88, Coverage::Empty}, Probe{100, 92, Coverage::Empty},
                             Probe{100, 100, Coverage::Empty}, Probe{58, 100, Coverage::Empty},
                             Probe{142, 100, Coverage::Empty}}) {
    EXPECT_TRUE(Covered(view_, probe));
  }
}

// One pen width and one cap, used at both ends, with the pixels that set them apart from the other
// cases.
struct GdiplusLineCase {
  float width;
  LineCap cap;
  std::vector<Probe> probes;
};

// A line from (10, 20) to (30, 20) runs between pixel centres: its ends cut
// pixels 10 and 30 in half, an odd width fills whole rows, an even one halves
// the outer rows.
TEST_F(CairoGdiPlusTest, LinesCoverTheirWidthAndCaps) {
  using enum Coverage;
  // clang-format off
  const GdiplusLineCase cases[] = {
      {3, LineCap::Flat,
       {{20, 19, Full}, {20, 21, Full}, {20, 18, Empty}, {20, 22, Empty}, {10, 20, Half},
        {30, 20, Half}, {11, 20, Full}, {29, 20, Full}, {9, 20, Empty}, {31, 20, Empty}}},
      {2, LineCap::Flat,
       {{20, 20, Full}, {20, 19, Half}, {20, 21, Half}, {20, 18, Empty}, {20, 22, Empty},
        {10, 20, Half}, {30, 20, Half}}},
      {2, LineCap::Square,
       {{10, 20, Full}, {30, 20, Full}, {9, 20, Half}, {31, 20, Half}, {8, 20, Empty},
        {32, 20, Empty}}},
      {3, LineCap::Round,
       {{10, 20, Full}, {30, 20, Full}, {8, 20, Empty}, {32, 20, Empty}, {9, 18, Empty},
        {31, 22, Empty}}},
  };
  // clang-format on
  for (const GdiplusLineCase& line : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "width " << line.width << " cap " << static_cast<int>(line.cap));
    CairoBitmap bitmap(40);
    const PixelBitmap view = bitmap.View();
    // The pen is shared by all cases, so each one sets the width and both caps again.
    api_.SetPenWidth(pen_, line.width);
    api_.SetPenStartCap(pen_, line.cap);
    // A cap adds half the pen width beyond each end. Square at width 2 starts the line at x = 9,
    // so pixel 10 is full and pixel 9 half. Round at width 3 starts it at 8.5 and leaves the
    // corner pixel (9, 18) empty, its nearest point being about 1.58 from the end, beyond the
    // radius of 1.5.
    api_.SetPenEndCap(pen_, line.cap);
    DrawOn(view, SmoothingMode::AntiAlias,
           [&](GpGraphics* g) { api_.DrawLineI(g, pen_, 10, 20, 30, 20); });
    for (const Probe& probe : line.probes) EXPECT_TRUE(Covered(view, probe));
  }
}

TEST_F(CairoGdiPlusTest, NewGraphicsDrawsWithoutSmoothingWhateverTheLastOneUsed) {
  DrawOn(view_, SmoothingMode::AntiAlias,
         [&](GpGraphics* g) { api_.FillEllipseI(g, brush_, 10, 10, 7, 7); });
  // Wipes the smoothed edges of the first disc, whose partial alpha would fail the last check.
  api_.BitBlt(view_, {0, 0, 200, 200}, nullptr, RasterOp::Blackness);

  // Made without DrawOn, which would set a mode: the mode that a new graphics starts with is what
  // counts here.
  GpGraphics* graphics = api_.CreateFromBitmap(view_);
  api_.SetPenWidth(pen_, 3);
  api_.FillEllipseI(graphics, brush_, 10, 10, 37, 23);
  api_.DrawEllipseI(graphics, pen_, 60, 60, 51, 31);
  api_.DrawLineI(graphics, pen_, 5, 190, 190, 120);
  api_.DeleteGraphics(graphics);

  // Without this a blank bitmap would pass the check below.
  EXPECT_GT(CountDrawn(view_), 1000);
  EXPECT_TRUE(OnlyOpaqueOrEmpty(view_));
}

TEST_F(CairoGdiPlusTest, TranslucentColourComposesSourceOver) {
  DrawOn(view_, SmoothingMode::Default, [&](GpGraphics* g) {
    api_.SetSolidFillColor(brush_, 0xFF0000FF);
    api_.FillEllipseI(g, brush_, 0, 0, 40, 40);
    // The same half transparent red goes once inside the blue disc and once onto empty pixels, to
    // compare both results.
    api_.SetSolidFillColor(brush_, 0x80FF0000);
    api_.FillEllipseI(g, brush_, 10, 10, 20, 20);
    api_.FillEllipseI(g, brush_, 100, 100, 20, 20);
  });

  // Over nothing: straight colour stored premultiplied.
  EXPECT_EQ(Alpha(view_, 110, 110), 0x80);
  EXPECT_EQ(Red(view_, 110, 110), 0x80);
  EXPECT_EQ(Blue(view_, 110, 110), 0);
  // Over opaque blue: half of each.
  EXPECT_EQ(Alpha(view_, 20, 20), 0xFF);
  // Alpha 0x80 gives 128 of 255 parts to red and leaves 127 to the blue beneath, hence 0x80 and
  // 0x7F.
  EXPECT_NEAR(Red(view_, 20, 20), 0x80, 1);
  EXPECT_NEAR(Blue(view_, 20, 20), 0x7F, 1);
  EXPECT_EQ(Green(view_, 20, 20), 0);
}

TEST_F(CairoGdiPlusTest, DrawsIntoEachBitmapOnlyWhatWasDrawnThere) {
  CairoBitmap other(200);
  const PixelBitmap other_view = other.View();

  GpGraphics* first = api_.CreateFromBitmap(view_);
  // Both graphics are open at once, so a target shared between them would put a disc into the
  // wrong bitmap. The discs are centred on 15, 55 and 95, where the probes look.
  GpGraphics* second = api_.CreateFromBitmap(other_view);
  api_.FillEllipseI(first, brush_, 10, 10, 10, 10);
  api_.FillEllipseI(second, brush_, 50, 50, 10, 10);
  api_.DeleteGraphics(second);
  api_.DeleteGraphics(first);
  DrawOn(view_, SmoothingMode::Default,
         [&](GpGraphics* g) { api_.FillEllipseI(g, brush_, 90, 90, 10, 10); });

  EXPECT_EQ(Alpha(view_, 15, 15), 0xFF);
  EXPECT_EQ(Alpha(view_, 55, 55), 0);
  EXPECT_EQ(Alpha(view_, 95, 95), 0xFF);
  EXPECT_EQ(Alpha(other_view, 15, 15), 0);
  EXPECT_EQ(Alpha(other_view, 55, 55), 0xFF);
  EXPECT_EQ(Alpha(other_view, 95, 95), 0);
}

TEST_F(CairoGdiPlusTest, EmptyShapesDrawNothingAndLeaveTheSurfaceUsable) {
  // A bitmap without pixels gives no graphics at all, so callers have to check for null.
  EXPECT_EQ(api_.CreateFromBitmap(PixelBitmap()), nullptr);
  DrawOn(view_, SmoothingMode::AntiAlias, [&](GpGraphics* g) {
    api_.FillEllipseI(g, brush_, 10, 10, 0, 10);
    api_.DrawEllipseI(g, pen_, 10, 10, -4, 10);
    api_.SetPenWidth(pen_, 0);
    api_.DrawLineI(g, pen_, 10, 10, 50, 50);
    // The width goes back to 2 so that the last line is empty because of its length and not
    // because of its pen.
    api_.SetPenWidth(pen_, 2);
    api_.DrawLineI(g, pen_, 10, 10, 10, 10);
  });
  EXPECT_EQ(CountDrawn(view_), 0);

  // Draws on the same bitmap again, since an error left on its surface would keep later shapes
  // away.
  DrawOn(view_, SmoothingMode::AntiAlias,
         [&](GpGraphics* g) { api_.FillEllipseI(g, brush_, 90, 90, 20, 20); });
  EXPECT_EQ(Alpha(view_, 100, 100), 0xFF);
}

}  // namespace
}  // namespace velmorant
