/*
 * Checks the Direct2D-style canvas on Cairo by drawing into a bitmap in memory and probing its
 * pixels. Most tests go through DrawOn, which creates a canvas, brackets the drawing with
 * BeginDraw and EndDraw, and releases the canvas before any pixel is read. Pen, brush and
 * antialiasing state belong to one canvas, while the pixels stay in the bitmap, so successive
 * passes draw over each other.
 */
#include "platform/cairo/cairo_direct2d.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "platform/cairo/cairo_bitmap.h"
#include "platform/pixel_probe.h"

namespace velmorant {
namespace {

constexpr ColorRef kWhite = 0xFFFFFF;

class CairoDirect2DTest : public ::testing::Test {
 protected:
  // One drawing pass over the whole of `target`.
  template <typename Draw>
  void DrawOn(const PixelBitmap& target, Draw draw) {
    Direct2DCanvas& canvas = api_.CreateCanvas(target, target.Side(), target.Side());
    canvas.BeginDraw();
    draw(canvas);
    // Checked here so that a pass which failed to reach the pixels is reported even when the
    // probes would not show it.
    EXPECT_TRUE(canvas.EndDraw());
    api_.ReleaseCanvas(canvas);
  }

  // Pen width 1 with pen and brush in one colour, covering radius r + 0.5.
  static void Disc(Direct2DCanvas& canvas, int32_t x, int32_t y, int32_t r) {
    // The right and bottom edges are exclusive, so the box is 2r + 1 wide and centred on the
    // middle of pixel x. For x = 50 and r = 6 it runs from 44 to 57 with centre 50.5; the pen's
    // line lies at radius 6 and its outer edge at 6.5, so pixel 56 is full and 57 empty.
    canvas.Ellipse(x - r, y - r, x + r + 1, y + r + 1);
  }

  CairoDirect2D api_;
  CairoBitmap bitmap_{200};
  // Members are initialised in the order they are declared, so bitmap_ must stay above the view
  // taken from it.
  PixelBitmap view_ = bitmap_.View();
};

TEST_F(CairoDirect2DTest, DiscIsCentredOnItsPixelAndFillEllipseOnACorner) {
  DrawOn(view_, [](Direct2DCanvas& canvas) {
    canvas.SetPenColor(kWhite);
    canvas.SetBrushColor(kWhite);
    Disc(canvas, 50, 50, 6);
    // Takes a centre and two radii, not a box: the shape ends at x = 160, so pixel 159 is full and
    // 160 empty.
    canvas.FillEllipse(150, 150, 10, 10);
  });

  EXPECT_TRUE(SymmetricAbout(view_, 50, 50, 9));
  for (const Probe& probe : {Probe{50, 50, Coverage::Full}, Probe{56, 50, Coverage::Full},
                             Probe{50, 43, Coverage::Empty}, Probe{57, 50, Coverage::Empty}}) {
    EXPECT_TRUE(Covered(view_, probe));
  }
  // Centred on the corner between pixels 149 and 150.
  for (int32_t d = 0; d <= 12; ++d) {
    // The pairs mirror about the edge at 150: d = 0 compares 150 with 149, and d = 9 compares 159
    // with 140. Running on to 12 passes the radius of 10 and takes in the pixels just outside.
    EXPECT_NEAR(Alpha(view_, 150 + d, 150), Alpha(view_, 149 - d, 150), 4) << d;
    EXPECT_NEAR(Alpha(view_, 150, 150 + d), Alpha(view_, 150, 149 - d), 4) << d;
  }
  EXPECT_TRUE(Covered(view_, {159, 150, Coverage::Full}));
  EXPECT_TRUE(Covered(view_, {160, 150, Coverage::Empty}));
}

TEST_F(CairoDirect2DTest, ClearEllipseKeepsThePenWidthAndLeavesTheInsideUntouched) {
  // A translucent value, so that even a faint fill over the inside would change it.
  constexpr uint32_t kInside = 0x80102030;
  FillAll(view_, kInside);
  DrawOn(view_, [](Direct2DCanvas& canvas) {
    canvas.SetPenColor(kWhite);
    canvas.SetBrushStyle(BrushStyle::Clear);
    canvas.Ellipse(60, 90, 141, 111);  // centre (100.5, 100.5), radii 40 and 10
  });

  EXPECT_EQ(view_.At(100, 100), kInside);
  // The stroke reaches from radius 9.5 to 10.5, which is y = 90 to 91 at the top, so row 90 is
  // covered exactly.
  EXPECT_EQ(view_.At(100, 90), 0xFFFFFFFF);
  EXPECT_EQ(view_.At(100, 110), 0xFFFFFFFF);
  // These points lie two pixels either side of the outline at the top, and two beyond it at the
  // left and right. A pen stretched along with the ellipse would be four times as wide at the
  // sides as at the top and spill over.
  for (const auto& [x, y] : {std::pair{100, 88}, {100, 92}, {58, 100}, {142, 100}}) {
    EXPECT_EQ(view_.At(x, y), kInside) << x << ", " << y;
  }
}

// A pen width and the pixels that tell whether the line has that width.
struct LineCase {
  int32_t width;
  std::vector<Probe> probes;
};

// LineTo from pen (10, 20) to (30, 20) runs from pixel centre to pixel centre
// with flat ends.
TEST_F(CairoDirect2DTest, LinesRunBetweenPixelCentresWithFlatEnds) {
  using enum Coverage;
  // clang-format off
  const LineCase cases[] = {
      {3,
       {{20, 19, Full}, {20, 21, Full}, {20, 18, Empty}, {20, 22, Empty}, {10, 20, Half},
        {30, 20, Half}, {11, 20, Full}, {29, 20, Full}, {9, 20, Empty}, {31, 20, Empty}}},
      {2,
       {{20, 20, Full}, {20, 19, Half}, {20, 21, Half}, {20, 18, Empty}, {20, 22, Empty},
        {10, 20, Half}, {30, 20, Half}}},
  };
  // clang-format on
  for (const LineCase& line : cases) {
    SCOPED_TRACE(::testing::Message() << "width " << line.width);
    // A new bitmap for each width, or the rows of the wider line would still be there under the
    // narrower one.
    CairoBitmap bitmap(40);
    const PixelBitmap view = bitmap.View();
    DrawOn(view, [&](Direct2DCanvas& canvas) {
      // The line runs along y = 20.5. Width 3 covers 19 to 22, so rows 19 to 21 are full; width 2
      // covers 19.5 to 21.5, so row 20 is full and its neighbours half. The flat ends at x = 10.5
      // and 30.5 halve the end pixels.
      canvas.SetPenWidth(line.width);
      canvas.MoveTo(10, 20);
      canvas.LineTo(30, 20);
    });
    for (const Probe& probe : line.probes) EXPECT_TRUE(Covered(view, probe));
  }
}

TEST_F(CairoDirect2DTest, ChainedLinesAreSeparateStrokesFromTheMovedPen) {
  DrawOn(view_, [](Direct2DCanvas& canvas) {
    canvas.SetPenColor(kWhite);
    canvas.SetPenWidth(3);
    canvas.MoveTo(10, 10);
    canvas.LineTo(20, 10);
    // Starts at (20, 10), where the last line left the pen. The first stroke ends at x = 20.5 and
    // this one begins at y = 10.5, so neither touches pixel (21, 9).
    canvas.LineTo(20, 20);
  });

  EXPECT_TRUE(Covered(view_, {15, 10, Coverage::Full}));
  EXPECT_TRUE(Covered(view_, {20, 15, Coverage::Full}));
  // A joined path would fill the outer corner.
  EXPECT_TRUE(Covered(view_, {21, 9, Coverage::Empty}));
}

TEST_F(CairoDirect2DTest, AliasedDrawingIsFullyOpaqueOrEmpty) {
  DrawOn(view_, [](Direct2DCanvas& canvas) {
    canvas.SetAntialiasMode(AntialiasMode::Aliased);
    canvas.SetPenWidth(3);
    canvas.Ellipse(10, 10, 47, 33);
    // Fractional values make the edge cut through pixels, where antialiasing would leave partial
    // alpha.
    canvas.FillEllipse(100.3f, 80.7f, 17.2f, 9.9f);
    canvas.MoveTo(5, 190);
    canvas.LineTo(190, 120);
  });

  // Guards the next check, which a blank bitmap would pass as well.
  EXPECT_GT(CountDrawn(view_), 1000);
  EXPECT_TRUE(OnlyOpaqueOrEmpty(view_));
}

TEST_F(CairoDirect2DTest, BrushOpacityAppliesToFillsOnlyAndComposesSourceOver) {
  constexpr ColorRef kColour = 0x4080C0;  // red C0, green 80, blue 40
  for (int32_t y = 150; y < 200; ++y) {
    for (int32_t x = 150; x < 200; ++x) view_.Row(y)[x] = 0xFF0000FF;
  }
  DrawOn(view_, [](Direct2DCanvas& canvas) {
    canvas.SetBrushOpacity(0.5f);
    canvas.SetBrushColor(0);
    canvas.SetBrushColor(kColour);  // the opacity outlives a colour change
    canvas.FillEllipse(50, 50, 20, 20);
    canvas.SetPenColor(kColour);
    // Fills with the brush and then outlines with the pen. The box is 41 high, so the outline's
    // top lies exactly in row 0, clear of the translucent fill.
    canvas.Ellipse(80, 0, 121, 41);
    // A ColorRef keeps red in its low byte, so this is red, while the pixel word 0xFF0000FF
    // written above is opaque blue.
    canvas.SetBrushColor(0x0000FF);
    canvas.FillEllipse(175, 175, 20, 20);
  });

  EXPECT_NEAR(Alpha(view_, 50, 50), 128, 1);
  // Half of C0, 80 and 40 gives 60, 40 and 20, as the stored colour is premultiplied.
  EXPECT_NEAR(Red(view_, 50, 50), 0x60, 1);
  EXPECT_NEAR(Green(view_, 50, 50), 0x40, 1);
  EXPECT_NEAR(Blue(view_, 50, 50), 0x20, 1);
  EXPECT_NEAR(Alpha(view_, 100, 20), 128, 1);             // inside: the fill
  EXPECT_TRUE(Covered(view_, {100, 0, Coverage::Full}));  // the outline is opaque
  // Half red over opaque blue.
  EXPECT_EQ(Alpha(view_, 175, 175), 0xFF);
  EXPECT_NEAR(Red(view_, 175, 175), 0x80, 1);
  EXPECT_NEAR(Blue(view_, 175, 175), 0x7F, 1);
}

TEST_F(CairoDirect2DTest, EveryCanvasStartsWithFreshState) {
  DrawOn(view_, [](Direct2DCanvas& canvas) {
    // Each setter gets a value unlike the one a new canvas starts with, and the pen is moved away
    // from (0, 0), so anything carried over would show in the second pass.
    canvas.SetAntialiasMode(AntialiasMode::Aliased);
    canvas.SetPenWidth(7);
    canvas.SetPenColor(kWhite);
    canvas.SetBrushColor(kWhite);
    canvas.SetBrushStyle(BrushStyle::Clear);
    canvas.SetBrushOpacity(0.25f);
    canvas.MoveTo(150, 150);
  });
  DrawOn(view_, [](Direct2DCanvas& canvas) {
    Disc(canvas, 100, 100, 20);
    canvas.LineTo(0, 10);
  });

  EXPECT_EQ(view_.At(100, 100), 0xFF000000);  // filled, opaque black
  EXPECT_TRUE(Covered(view_, {120, 100, Coverage::Full}));
  EXPECT_TRUE(Covered(view_, {121, 100, Coverage::Empty}));  // pen width 1
  EXPECT_TRUE(Covered(view_, {0, 5, Coverage::Full}));       // from pen (0, 0)
  EXPECT_TRUE(Covered(view_, {1, 5, Coverage::Empty}));
  EXPECT_FALSE(OnlyOpaqueOrEmpty(view_));  // antialiased edges
}

TEST_F(CairoDirect2DTest, DrawsOnlyInsideTheCanvasRectangle) {
  Direct2DCanvas& canvas = api_.CreateCanvas(view_, 20, 30);
  canvas.BeginDraw();
  canvas.FillEllipse(20, 20, 15, 15);
  canvas.EndDraw();
  api_.ReleaseCanvas(canvas);

  // All three points lie inside the ellipse of radius 15 around (20, 20), so only the canvas
  // rectangle, 20 wide and 30 high, can keep the last two empty.
  EXPECT_EQ(Alpha(view_, 15, 25), 0xFF);
  EXPECT_EQ(Alpha(view_, 25, 25), 0);
  EXPECT_EQ(Alpha(view_, 15, 32), 0);

  // A later, larger canvas on the same bitmap is not held to the old rectangle.
  DrawOn(view_, [](Direct2DCanvas& larger) { larger.FillEllipse(20, 20, 15, 15); });
  EXPECT_EQ(Alpha(view_, 25, 25), 0xFF);
}

TEST_F(CairoDirect2DTest, EmptyShapesDrawNothingAndLeaveTheCanvasUsable) {
  DrawOn(view_, [](Direct2DCanvas& canvas) {
    // A box one pixel wide and high has radius 0, since the radius is half of the width less one.
    canvas.Ellipse(10, 10, 11, 11);
    // The right edge lies left of the left edge.
    canvas.Ellipse(30, 30, 20, 40);
    canvas.FillEllipse(50, 50, 0, 5);
    canvas.FillEllipse(50, 50, -3, 5);
    canvas.MoveTo(70, 70);
    canvas.LineTo(70, 70);
    canvas.SetPenWidth(0);
    canvas.LineTo(90, 90);
  });
  EXPECT_EQ(CountDrawn(view_), 0);

  // Cairo contexts and surfaces keep their first error and refuse to draw after it, so a further
  // pass shows that the empty shapes left none on the bitmap.
  DrawOn(view_, [](Direct2DCanvas& canvas) { Disc(canvas, 100, 100, 5); });
  EXPECT_EQ(Alpha(view_, 100, 100), 0xFF);
}

// The renderer draws a pass again when EndDraw says it did not get there.
TEST_F(CairoDirect2DTest, APassWithoutPixelsDoesNotReachThem) {
  // CreateCanvas returns a reference and cannot report the missing pixels itself. The calls up to
  // EndDraw must be accepted, and its false result carries the news.
  Direct2DCanvas& canvas = api_.CreateCanvas(PixelBitmap{}, 10, 10);
  canvas.BeginDraw();
  canvas.FillEllipse(5, 5, 3, 3);
  EXPECT_FALSE(canvas.EndDraw());
  api_.ReleaseCanvas(canvas);
}

}  // namespace
}  // namespace velmorant
