// The limits on the clock's place and side, on screens with and without an
// origin, at the edges and with stored numbers at the ends of 32 bits.
#include "app/placement.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace velmorant {
namespace {

constexpr ScreenRect kScreen{0, 0, 1920, 1080};
constexpr ScreenRect kRightOfAnother{1280, 0, 1920, 1080};  // a second monitor to its left
constexpr ScreenRect kBelowAnother{0, 768, 1024, 600};
constexpr int64_t kMax = INT32_MAX;
constexpr int64_t kMin = INT32_MIN;

TEST(Placement, ClampPlaceKeepsTheCornerOnTheScreen) {
  struct Case {
    ScreenRect screen;
    int64_t left, top, side;
    ScreenPoint expected;
  };
  const Case cases[] = {
      {kScreen, 100, 200, 400, {100, 200}},
      {kScreen, 1600, 0, 400, {1520, 0}},      // off the right edge
      {kScreen, 0, 900, 400, {0, 680}},        // off the bottom
      {kScreen, -30, -1, 400, {0, 0}},         // off the left and the top
      {kScreen, 1521, 681, 400, {1520, 680}},  // one pixel over the far edges
      {kScreen, 0, 0, 1080, {0, 0}},
      {kScreen, 500, 500, 2000, {0, 0}},  // larger than the screen: its corner
      {kRightOfAnother, 0, 0, 400, {1280, 0}},
      {kRightOfAnother, 5000, 10, 400, {1280 + 1920 - 400, 10}},
      {kBelowAnother, 10, 0, 300, {10, 768}},
      {kBelowAnother, 10, 5000, 300, {10, 768 + 600 - 300}},
      {kScreen, kMax, kMax, kMax, {0, 0}},
      {kScreen, kMax, kMin, 400, {1520, 0}},
      {kScreen, kMin, kMax, 400, {0, 680}},
      {kRightOfAnother, kMin, kMin, 255, {1280, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ClampPlace(c.left, c.top, c.side, c.screen), c.expected)
        << c.left << "," << c.top << " side " << c.side;
  }
}

TEST(Placement, SidesAtStartAndAfterADisplayChange) {
  struct Case {
    ScreenRect screen;
    int64_t side;
    int32_t at_start, after_display_change;
  };
  const Case cases[] = {
      {kScreen, 400, 400, 400},
      {kScreen, 100, 255, 100},  // the minimum applies at start only
      {kScreen, 255, 255, 255},
      {kScreen, 1080, 1080, 1080},  // the screen's height
      {kScreen, 5000, 1080, 1080},
      {{0, 0, 800, 200}, 400, 200, 200},  // the screen wins over the minimum
      {kScreen, kMax, 1080, 1080},
      {kScreen, kMin, 255, kMin},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StartSide(c.side, c.screen), c.at_start) << c.side;
    EXPECT_EQ(DisplayChangeSide(c.side, c.screen), c.after_display_change) << c.side;
  }
}

TEST(Placement, ResizeSide) {
  struct Case {
    ScreenRect screen;
    int64_t wanted;
    int32_t left, top;
    int32_t expected;
  };
  const Case cases[] = {
      {kScreen, 500, 100, 100, 500},
      {kScreen, 800, 1400, 100, 520},  // cut at the right edge
      {kScreen, 800, 100, 700, 380},   // cut at the bottom
      {kScreen, 400, 1820, 0, 255},    // the minimum reaches past the edge
      {kScreen, 100, 0, 0, 255},
      {kScreen, 2000, 0, 0, 1080},  // never above the smaller dimension
      {kRightOfAnother, 800, 2900, 0, 300},
      {kRightOfAnother, 800, 1280, 0, 800},
      {kScreen, kMax, 0, 0, 1080},
      {kScreen, kMin, 0, 0, 255},
      {kScreen, kMax, INT32_MAX, INT32_MAX, 255},  // corner far off: the minimum
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ResizeSide(c.wanted, c.left, c.top, c.screen), c.expected)
        << c.wanted << " at " << c.left << "," << c.top;
  }
}

}  // namespace
}  // namespace velmorant
