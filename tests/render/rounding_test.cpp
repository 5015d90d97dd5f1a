/*
 * Checks that Round takes a double to the nearest int32_t, with exact halves going to the even
 * neighbour on both sides of zero, at run time and in constant expressions.
 */
#include "render/rounding.h"

#include <gtest/gtest.h>

namespace velmorant {
namespace {

TEST(Round, HalvesGoToTheEvenNeighbour) {
  struct Case {
    double x;
    int32_t expected;
  };
  const Case cases[] = {
      {87.5, 88}, {122.5, 122}, {6.5, 6},     {-0.5, 0},      {-1.5, -2},    {-2.5, -2},
      {0.5, 0},   {1.5, 2},     {2.4999, 2},  {2.5001, 3},    {-2.4999, -2}, {-2.5001, -3},
      {-0.2, 0},  {0.0, 0},     {175.0, 175}, {-175.0, -175},
  };
  for (const auto& c : cases) EXPECT_EQ(Round(c.x), c.expected) << c.x;
}

static_assert(Round(87.5) == 88 && Round(-1.5) == -2, "usable in constant expressions");

}  // namespace
}  // namespace velmorant
