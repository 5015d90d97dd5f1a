// Without a compositor the screen shows a pixel's premultiplied colour, so the
// window's drawn outline must leave out the faint pixels of the dial's round
// edge, whichever back-end drew it, at any side and scale, and keep the rest.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/cairo/offscreen_dial.h"
#include "platform/gtk/gtk_window_shape.h"

namespace velmorant {
namespace {

struct Face {
  const char* name;
  bool frame;
  int32_t back_level;
};

constexpr Face kFaces[] = {
    {"frame over a translucent back", true, 16},
    {"opaque back, no frame", false, 0},
    {"translucent back, no frame", false, 8},
};

struct DialCase {
  BackendKind kind;
  int32_t side;  // device pixels
  int scale;
  Face face;
};

struct LogicalPixel {
  int least_alpha = 255;
  bool any_half = false;  // a device pixel of at least half alpha
  double farthest = 0;    // from the dial's centre, of its device pixels' centres
};

LogicalPixel Examine(const PixelBitmap& frame, int32_t side, int scale, int32_t lx, int32_t ly) {
  LogicalPixel p;
  const double c = side / 2.0;
  for (int32_t y = ly * scale; y < std::min((ly + 1) * scale, side); ++y) {
    for (int32_t x = lx * scale; x < std::min((lx + 1) * scale, side); ++x) {
      const int alpha = static_cast<int>(frame.At(x, y) >> 24);
      p.least_alpha = std::min(p.least_alpha, alpha);
      p.any_half = p.any_half || alpha >= 128;
      p.farthest = std::max(p.farthest, std::hypot(x + 0.5 - c, y + 0.5 - c));
    }
  }
  return p;
}

TEST(WindowRim, UncompositedOutlineCutsTheFaintEdgeAndNothingElse) {
  std::vector<DialCase> cases;
  for (const BackendKind kind : {BackendKind::GdiPlus, BackendKind::Direct2D}) {
    for (const int32_t side : {255, 400}) {  // odd and even
      for (const int scale : {1, 2}) {
        for (const Face& face : kFaces) cases.push_back({kind, side, scale, face});
      }
    }
  }
  for (const DialCase& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << (c.kind == BackendKind::GdiPlus ? "gdiplus" : "direct2d") << ", side " << c.side
                 << ", scale " << c.scale << ", " << c.face.name);
    FixedClock clock(LocalDateTime::FromParts(2024, 6, 4, 10, 15, 42));
    OffscreenDial dial(c.side, clock, c.kind);
    dial.Model().settings.Frame = c.face.frame;
    dial.Model().settings.SetBackLevel(c.face.back_level);
    dial.RenderShown();
    const PixelBitmap& frame = dial.Model().FrameBitmap;
    // The dial just inside its edge, at 12 o'clock, above the hour spot.
    const int dial_alpha = static_cast<int>(frame.At(c.side / 2, 4) >> 24);
    ASSERT_GT(dial_alpha, 0);

    const CairoRegionPtr drawn =
        AlphaRegion(frame, {0, 0, c.side, c.side}, DrawnRule(false, c.side), c.scale);
    const int32_t logical_side = (c.side + c.scale - 1) / c.scale;
    int faint = 0;
    int cut = 0;
    int changed = 0;
    for (int32_t ly = 0; ly < logical_side; ++ly) {
      for (int32_t lx = 0; lx < logical_side; ++lx) {
        const LogicalPixel p = Examine(frame, c.side, c.scale, lx, ly);
        const bool kept = cairo_region_contains_point(drawn.get(), lx, ly) != 0;
        const bool on_edge = p.farthest >= c.side / 2.0 - 3;
        // Where the edge's antialiasing lies, nothing fainter than the dial.
        faint += kept && on_edge && p.least_alpha < dial_alpha;
        // No opaque pixel leaves: the dial keeps its size.
        cut += !kept && p.least_alpha == 255;
        // Within the edge, the outline is the half-alpha one it always was:
        // dots, spots, hands and a translucent back stay.
        changed += !on_edge && kept != p.any_half;
      }
    }
    EXPECT_EQ(faint, 0) << "logical pixels on the edge fainter than the dial's alpha "
                        << dial_alpha;
    EXPECT_EQ(cut, 0) << "opaque logical pixels left out";
    EXPECT_EQ(changed, 0) << "logical pixels within the edge that differ from the half-alpha rule";
  }
}

// A tick that redraws across the rim rescans it by the same rule as the
// whole frame was: the outline stays as it was.
TEST(WindowRim, TicksAcrossTheRimKeepTheOutline) {
  static const bool display = gtk_init_check(nullptr, nullptr) != FALSE;
  if (!display) GTEST_SKIP() << "no display to open windows on";
  for (const int scale : {1, 2}) {
    SCOPED_TRACE(scale);
    FixedClock clock(LocalDateTime::FromParts(2024, 6, 4, 10, 15, 42));
    OffscreenDial dial(255, clock, BackendKind::Direct2D);
    dial.RenderShown();
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    WindowShape shape;
    shape.Rebuild(window, dial.Model().FrameBitmap, 255, scale);
    FrameChanges tick;
    tick.Mark({0, 0, 255, 40});     // across the top of the rim
    tick.Mark({200, 200, 55, 55});  // a corner, rim and all
    EXPECT_FALSE(shape.Update(window, dial.Model().FrameBitmap, 255, scale, tick));
    gtk_widget_destroy(window);
  }
}

}  // namespace
}  // namespace velmorant
