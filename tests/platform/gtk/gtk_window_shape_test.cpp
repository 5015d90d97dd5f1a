// The clock window's outlines follow the frame's alpha, also where a tick
// moved the second hand over a transparent back face.
#include "platform/gtk/gtk_window_shape.h"

#include <gtest/gtest.h>

#include <vector>

namespace velmorant {
namespace {

struct SmallFrame {
  explicit SmallFrame(int32_t side)
      : pixels(static_cast<size_t>(side * side) * 4), view(pixels.data(), side, side * 4) {}
  void Fill(PixelRect rect, uint32_t argb) {
    for (int32_t y = rect.top; y < rect.top + rect.height; ++y) {
      for (int32_t x = rect.left; x < rect.left + rect.width; ++x) view.Row(y)[x] = argb;
    }
  }
  std::vector<uint8_t> pixels;
  PixelBitmap view;
};

bool Contains(const CairoRegionPtr& region, int x, int y) {
  return cairo_region_contains_point(region.get(), x, y) != 0;
}

TEST(WindowShape, AlphaRegionKeepsPixelsAtOrAboveTheThreshold) {
  SmallFrame frame(8);
  frame.Fill({1, 1, 3, 2}, 0x80000000);  // half alpha
  frame.Fill({5, 5, 1, 1}, 0x01000000);  // nearly transparent
  const CairoRegionPtr any = AlphaRegion(frame.view, {0, 0, 8, 8}, 1);
  const CairoRegionPtr half = AlphaRegion(frame.view, {0, 0, 8, 8}, 128);
  EXPECT_TRUE(Contains(any, 1, 1) && Contains(any, 3, 2) && Contains(any, 5, 5));
  EXPECT_FALSE(Contains(any, 0, 0) || Contains(any, 4, 1));
  EXPECT_TRUE(Contains(half, 2, 1));
  EXPECT_FALSE(Contains(half, 5, 5));
  // Only within the area asked for, clipped to the bitmap.
  const CairoRegionPtr part = AlphaRegion(frame.view, {3, 0, 20, 20}, 1);
  EXPECT_FALSE(Contains(part, 2, 1));
  EXPECT_TRUE(Contains(part, 3, 1));
}

TEST(WindowShape, DoubleScaleCoversWholeLogicalPixels) {
  struct Case {
    WindowPlacement device;
    LogicalRect logical;
  };
  for (const Case& c : {Case{{100, 40, 400, 400}, {50, 20, 200, 200}},
                        Case{{101, 41, 401, 401}, {50, 20, 201, 201}},  // odd: one more
                        Case{{-3, 0, 255, 255}, {-2, 0, 128, 128}}}) {
    EXPECT_EQ(ToLogical(c.device, 2), c.logical) << c.device.Fx;
  }
  SmallFrame frame(8);
  frame.Fill({3, 3, 1, 1}, 0xFF000000);  // one device pixel lights its logical one
  frame.Fill({6, 0, 2, 8}, 0xFF000000);  // outside the 5-pixel square asked for
  const CairoRegionPtr region = AlphaRegion(frame.view, {0, 0, 5, 5}, 1, 2);
  EXPECT_TRUE(Contains(region, 1, 1));
  EXPECT_EQ(cairo_region_num_rectangles(region.get()), 1);
  EXPECT_FALSE(Contains(region, 3, 0));
}

TEST(WindowShape, TicksUpdateTheOutlineOnlyWhereItChanged) {
  static const bool display = gtk_init_check(nullptr, nullptr) != FALSE;
  if (!display) GTEST_SKIP() << "no display to open windows on";
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  SmallFrame frame(16);
  frame.Fill({0, 0, 16, 16}, 0xFF102030);  // an opaque back face
  frame.Fill({7, 1, 2, 6}, 0xFFFF8000);    // the second hand
  WindowShape shape;
  shape.Rebuild(window, frame.view, 16, 1);
  FrameChanges tick;
  tick.Mark({7, 1, 2, 6});
  tick.Mark({7, 9, 2, 6});
  frame.Fill({7, 1, 2, 6}, 0xFF102030);
  frame.Fill({7, 9, 2, 6}, 0xFFFF8000);
  EXPECT_FALSE(shape.Update(window, frame.view, 16, 1, tick));  // still all opaque

  // A transparent back face: the hand alone takes the pointer, where it is now.
  frame.Fill({0, 0, 16, 16}, 0);
  frame.Fill({7, 9, 2, 6}, 0xFFFF8000);
  shape.Rebuild(window, frame.view, 16, 1);
  frame.Fill({7, 9, 2, 6}, 0);
  frame.Fill({7, 1, 2, 6}, 0xFFFF8000);
  EXPECT_TRUE(shape.Update(window, frame.view, 16, 1, tick));
  EXPECT_FALSE(shape.Update(window, frame.view, 16, 1, tick));  // nothing new
  gtk_widget_destroy(window);
}

}  // namespace
}  // namespace velmorant
