// Shapes drawn over a copied bitmap go through cached coverage spans, and
// copying rectangles back puts back only the pixels those spans changed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <vector>

#include "platform/cairo/cairo_bitmap.h"
#include "platform/cairo/cairo_direct2d.h"
#include "platform/cairo/cairo_gdiplus.h"
#include "platform/cairo/offscreen_dial.h"
#include "platform/pixel_probe.h"
#include "render/dial_geometry.h"

namespace velmorant {
namespace {

constexpr int32_t kSide = 120;
constexpr PixelRect kWhole{0, 0, kSide, kSide};

// Opaque, and different from its neighbours, so that a pixel copied from the
// wrong place or left out shows.
void PaintPattern(const PixelBitmap& bitmap, uint32_t seed) {
  for (int32_t y = 0; y < bitmap.Side(); ++y) {
    for (int32_t x = 0; x < bitmap.Side(); ++x) {
      // The remainder stays below 0xFFFFFF, so the colour never reaches the alpha byte. For x = 1,
      // y = 0 and seed 1 it is 8 * 0x010305 = 0x081828, stored as 0xFF081828.
      bitmap.Row(y)[x] = 0xFF000000u | ((x * 7 + seed) ^ (y * 13)) * 0x010305u % 0xFFFFFFu;
    }
  }
}

// The rectangle is not clipped, so it must lie inside both bitmaps; one of zero width or height
// counts 0.
int DifferingPixels(const PixelBitmap& a, const PixelBitmap& b, PixelRect rect = kWhole) {
  int differing = 0;
  for (int32_t y = rect.top; y < rect.top + rect.height; ++y) {
    for (int32_t x = rect.left; x < rect.left + rect.width; ++x) differing += a.At(x, y) != b.At(x, y);
  }
  return differing;
}

// The largest difference of one colour channel between two pixels.
int ChannelDistance(uint32_t a, uint32_t b) {
  int largest = 0;
  // Shifts 0, 8, 16 and 24 take in alpha as well as the colours: 0xFF102030 against 0xFF122030
  // gives 2.
  for (int shift = 0; shift < 32; shift += 8) {
    largest = std::max(largest, std::abs(static_cast<int>((a >> shift) & 0xFF) -
                                         static_cast<int>((b >> shift) & 0xFF)));
  }
  return largest;
}

struct Step {
  enum Kind { Line, Disc, CopyBack } kind;
  // The same four numbers read differently by kind: {10, 10, 100, 90} is a line from (10, 10) to
  // (100, 90), but as a disc a box 100 wide and 90 high.
  PixelRect geometry;  // a line's ends (left, top) to (width, height), a disc's box, a rectangle
};

// Holds a patterned source and a target that starts as its exact copy. Run draws shapes on the
// target only, or copies a rectangle of the source back over it, so any pixel that differs
// afterwards is a trace of a shape.
class SpanOverlayTest : public ::testing::Test {
 protected:
  SpanOverlayTest() {
    PaintPattern(source_, 1);
    api_.BitBlt(target_, kWhole, &source_, RasterOp::SrcCopy);
  }

  void Run(const Step& step) {
    if (step.kind == Step::CopyBack) {
      api_.BitBlt(target_, step.geometry, &source_, RasterOp::SrcCopy);
      return;
    }
    GpGraphics* graphics = api_.CreateFromBitmap(target_);
    api_.SetSmoothingMode(graphics, SmoothingMode::AntiAlias);
    const PixelRect& g = step.geometry;
    if (step.kind == Step::Line) {
      api_.DrawLineI(graphics, pen_, g.left, g.top, g.width, g.height);
    } else {
      api_.FillEllipseI(graphics, brush_, g.left, g.top, g.width, g.height);
    }
    // Each shape gets its own graphics object, released before the next step copies into the same
    // bitmap.
    api_.DeleteGraphics(graphics);
  }

  // Members are initialised in this order: api_ must come before the pen and brush it creates, and
  // each bitmap before its view.
  CairoGdiPlus api_;
  CairoBitmap source_bitmap_{kSide};
  CairoBitmap target_bitmap_{kSide};
  PixelBitmap source_ = source_bitmap_.View();
  PixelBitmap target_ = target_bitmap_.View();
  GpPen* pen_ = api_.CreatePen1(0xFF20C040, 5);
  // Alpha 0xC0 lets the pattern show through, so the disc's pixels depend on what lay beneath
  // them.
  GpSolidFill* brush_ = api_.CreateSolidFill(0xC0FF8000);
};

// The rectangles of a case together cover its shapes, often with an overlap: {0, 40, 60, 40} and
// {55, 40, 65, 40} share columns 55 to 59. In the third case the upright line at x = 30 is drawn
// after the left half was put back, so the last copy has to remove it over the full height.
TEST_F(SpanOverlayTest, CopyingTheRectanglesBackLeavesNoTraceOfTheShapes) {
  using enum Step::Kind;
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  std::vector<Step> many_lines;
  // Forty lines, from x = 5 to 8 for the first up to x = 83 to 86 for the last. The two copies
  // span columns 0 to 59 and 50 to 119, so lines near the middle are put back in two parts.
  for (int32_t i = 0; i < 40; ++i) many_lines.push_back({Line, {5 + 2 * i, 10, 8 + 2 * i, 60}});
  many_lines.push_back({CopyBack, {0, 0, 60, kSide}});
  many_lines.push_back({CopyBack, {50, 0, 70, kSide}});
  // clang-format off
  const Case cases[] = {
      {"overlapping shapes, one rectangle",
       {{Line, {10, 10, 100, 90}}, {Line, {10, 90, 100, 10}}, {Disc, {40, 40, 30, 30}},
        {CopyBack, {0, 0, 110, 100}}}},
      {"a line across two rectangles",
       {{Disc, {50, 50, 20, 20}}, {Line, {10, 60, 110, 60}}, {CopyBack, {0, 40, 60, 40}},
        {CopyBack, {55, 40, 65, 40}}}},
      {"a line over a disc put back half, then again with a shape drawn in between",
       {{Disc, {20, 50, 20, 20}}, {Line, {10, 60, 110, 60}}, {CopyBack, {0, 40, 60, 40}},
        {Line, {30, 20, 30, 100}}, {CopyBack, {55, 40, 65, 40}}, {CopyBack, {0, 0, 60, kSide}}}},
      {"more shapes than are listed one by one", many_lines},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    api_.BitBlt(target_, kWhole, &source_, RasterOp::SrcCopy);
    for (const Step& step : c.steps) Run(step);
    EXPECT_EQ(DifferingPixels(target_, source_), 0);
  }
}

// The shapes were drawn; only copying them back made the bitmaps equal again.
TEST_F(SpanOverlayTest, ShapesOverACopyChangeIt) {
  Run({Step::Line, {10, 10, 100, 90}});
  // The line is about 120 pixels long and 5 wide, some 600 pixels, so 400 leaves room for edges.
  EXPECT_GT(DifferingPixels(target_, source_), 400);
}

TEST_F(SpanOverlayTest, ACopyFromAnotherBitmapIsACopyOfThatOne) {
  CairoBitmap other_bitmap(kSide);
  const PixelBitmap other = other_bitmap.View();
  PaintPattern(other, 5);
  Run({Step::Line, {10, 10, 100, 90}});
  // The target last matched source_, apart from the line. Restoring just the line's pixels would
  // leave source_'s pattern everywhere else, which the comparison with other would show.
  api_.BitBlt(target_, kWhole, &other, RasterOp::SrcCopy);
  EXPECT_EQ(DifferingPixels(target_, other), 0);
}

// Once either bitmap changed some other way, a copy back is a whole copy.
TEST_F(SpanOverlayTest, AChangedSourceOrTargetIsCopiedWhole) {
  CairoBitmap other_bitmap(kSide);
  const PixelBitmap other = other_bitmap.View();
  PaintPattern(other, 5);
  // Covers columns and rows 20 to 79, so each change below touches it, and so does the line at y =
  // 50.
  const PixelRect rect{20, 20, 60, 60};
  struct Change {
    const char* name;
    std::function<void()> apply;
  };
  const Change changes[] = {
      {"source drawn on",
       [&] {
         GpGraphics* graphics = api_.CreateFromBitmap(source_);
         api_.FillEllipseI(graphics, brush_, 25, 25, 40, 40);
         api_.DeleteGraphics(graphics);
       }},
      {"source cleared", [&] { api_.BitBlt(source_, {30, 30, 20, 20}, nullptr, RasterOp::Blackness); }},
      {"source copied into", [&] { api_.BitBlt(source_, {0, 0, 70, 70}, &other, RasterOp::SrcCopy); }},
      {"target cleared", [&] { api_.BitBlt(target_, {30, 30, 20, 20}, nullptr, RasterOp::Blackness); }},
      {"target copied from another", [&] { api_.BitBlt(target_, kWhole, &other, RasterOp::SrcCopy); }},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.name);
    // Some changes alter the source, so both bitmaps are rebuilt for each one.
    PaintPattern(source_, 1);
    api_.BitBlt(target_, kWhole, &source_, RasterOp::SrcCopy);
    Run({Step::Line, {10, 50, 100, 50}});
    change.apply();
    api_.BitBlt(target_, rect, &source_, RasterOp::SrcCopy);
    // Only the rectangle is compared: the line runs from x = 10 to 100 and sticks out of it on
    // both sides.
    EXPECT_EQ(DifferingPixels(target_, source_, rect), 0);
  }
}

// Blended from spans or painted by cairo, a shape looks the same; the D2D
// canvas also keeps to its rectangle either way, whatever the rectangle of
// the same shapes drawn before.
TEST(SpanOverlay, ShapesOverACopyLookAsCairoPaintsThem) {
  // One list of shapes for both bitmaps, so a difference can only come from how they were drawn.
  const auto draw = [](Direct2DCanvas& canvas) {
    canvas.SetPenColor(0x2080F0);
    canvas.SetBrushColor(0x2080F0);
    canvas.SetPenWidth(5);
    canvas.MoveTo(10, 100);
    canvas.LineTo(100, 12);
    canvas.LineTo(60, 110);
    canvas.SetPenWidth(1);
    canvas.Ellipse(50, 50, 75, 75);
    canvas.SetBrushOpacity(0.5f);
    canvas.FillEllipse(85.5f, 40, 20, 12);
  };
  CairoDirect2D api;
  CairoBitmap pattern_bitmap(kSide);
  CairoBitmap copy_bitmap(kSide);
  CairoBitmap painted_bitmap(kSide);
  const PixelBitmap pattern = pattern_bitmap.View();
  const PixelBitmap copy = copy_bitmap.View();
  const PixelBitmap painted = painted_bitmap.View();
  PaintPattern(pattern, 3);
  for (const int32_t width : {kSide, 90}) {
    SCOPED_TRACE(width);
    PaintPattern(painted, 3);
    // copy gets the pattern through BitBlt, while painted has the same pixels written directly,
    // with no copy for the canvas to build on.
    api.BitBlt(copy, kWhole, &pattern, RasterOp::SrcCopy);
    for (const PixelBitmap& bitmap : {copy, painted}) {
      Direct2DCanvas& canvas = api.CreateCanvas(bitmap, width, kSide);
      canvas.BeginDraw();
      draw(canvas);
      canvas.EndDraw();
      api.ReleaseCanvas(canvas);
    }
    int largest = 0;
    for (int32_t y = 0; y < kSide; ++y) {
      for (int32_t x = 0; x < kSide; ++x) {
        largest = std::max(largest, ChannelDistance(copy.At(x, y), painted.At(x, y)));
      }
    }
    // Two levels out of 255 allow for rounding in the blending; a misplaced edge would differ by
    // far more.
    EXPECT_LE(largest, 2);
    // Without this, two bitmaps on which nothing was drawn would pass.
    EXPECT_GT(DifferingPixels(copy, pattern), 500);
    // At width 90 this checks columns 90 to 119, which the line to x = 100 would reach if it were
    // not cut off. At width 120 the rectangle is empty.
    EXPECT_EQ(DifferingPixels(copy, pattern, {width, 0, kSide - width, kSide}), 0);
  }
}

// The cache holds one size's shapes: a new size frees the old ones, and more
// minutes add nothing.
TEST(SpanOverlay, CacheHoldsTheShapesOfOneSizeOnly) {
  const LocalDateTime start = LocalDateTime::FromParts(2024, 6, 4, 10, 15, 0);
  for (const BackendKind kind : {BackendKind::GdiPlus, BackendKind::Direct2D}) {
    const auto tick_minute = [&](OffscreenDial& dial, FixedClock& clock) {
      for (int second = 1; second <= 60; ++second) {
        // The clock moves before the tick, so the last one draws second 60, the start of the next
        // minute.
        clock.Advance(std::chrono::seconds(1));
        dial.Renderer().RenderTick();
      }
    };
    const auto resize = [](OffscreenDial& dial, int32_t side) {
      // Placement and geometry change together before the redraw, so the dial is never drawn with
      // two sizes mixed.
      dial.Model().placement = {0, 0, side, side};
      BuildDialGeometry(side, dial.Model().geometry);
      dial.RenderShown();
    };
    FixedClock clock(start);
    OffscreenDial dial(400, clock, kind);
    dial.RenderShown();
    tick_minute(dial, clock);
    const size_t at_400 = dial.CachedSpanBytes();
    resize(dial, 300);
    tick_minute(dial, clock);
    const size_t resized = dial.CachedSpanBytes();
    tick_minute(dial, clock);
    EXPECT_EQ(dial.CachedSpanBytes(), resized);

    // The first dial was resized after 60 ticks, at 10:16:00. Starting here, the fresh dial goes
    // through the same minute at size 300 with the same hand positions, so equal byte counts mean
    // that nothing from size 400 was kept.
    FixedClock fresh_clock(start + std::chrono::seconds(60));
    OffscreenDial fresh(400, fresh_clock, kind);
    resize(fresh, 300);
    tick_minute(fresh, fresh_clock);
    EXPECT_EQ(resized, fresh.CachedSpanBytes());
    EXPECT_LT(resized, at_400);
  }
}

}  // namespace
}  // namespace velmorant
