#include "render/dial_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <limits>
#include <numbers>
#include <ostream>
#include <span>
#include <string_view>

namespace velmorant {

// Found by argument-dependent lookup, so it lives beside DialPoint; static keeps it to this file.
static void PrintTo(const DialPoint& p, std::ostream* os) {
  *os << "(" << p.x << ", " << p.y << ")";
}

namespace {

DialGeometry Build(int32_t side) {
  DialGeometry geometry;
  BuildDialGeometry(side, geometry);
  return geometry;
}

// Calls visit(name, span) for each point table, writable when `g` is.
template <typename Geometry, typename Visit>
void ForEachTable(Geometry& g, Visit visit) {
  visit("HourMark", std::span(g.HourMarkPoints));
  visit("MinuteMark", std::span(g.MinuteMarkPoints));
  visit("CounterweightEnd", std::span(g.CounterweightEndPoints));
  visit("CounterweightStart", std::span(g.CounterweightStartPoints));
  visit("MinuteHand", std::span(g.MinuteHandPoints));
  visit("HourHand", std::span(g.HourHandPoints));
}

std::span<const DialPoint> Table(const DialGeometry& g, std::string_view name) {
  std::span<const DialPoint> found;
  ForEachTable(g, [&](std::string_view n, auto table) {
    if (n == name) found = table;
  });
  return found;
}

TEST(BuildDialGeometry, LengthsRoundHalvesToEven) {
  struct Case {
    int32_t side, mark_radius, minute_hand, hour_hand;
  };
  const Case cases[] = {
      {200, 88, 75, 50},     // 87.5 goes up to the even 88
      {255, 112, 96, 64},    // the smallest side a user can drag to
      {280, 122, 105, 70},   // 122.5 goes down to the even 122
      {400, 175, 150, 100},  // exact all the way
      {540, 236, 202, 135},
  };
  for (const auto& c : cases) {
    const DialGeometry g = Build(c.side);
    EXPECT_EQ(g.MarkRadius, c.mark_radius) << "side " << c.side;
    EXPECT_EQ(g.MinuteHandLength, c.minute_hand) << "side " << c.side;
    EXPECT_EQ(g.HourHandLength, c.hour_hand) << "side " << c.side;
  }
}

TEST(BuildDialGeometry, KnownPoints) {
  struct Case {
    int32_t side;
    std::string_view table;
    std::size_t index;
    DialPoint expected;
  };
  const Case cases[] = {
      {200, "HourMark", 1, {44, -76}},
      {200, "MinuteMark", 1, {9, -88}},
      {200, "CounterweightEnd", 0, {0, 29}},  // below the centre, away from the tip
      {200, "CounterweightEnd", 1, {-3, 29}},
      {200, "CounterweightStart", 0, {0, 11}},
      {400, "HourMark", 1, {88, -152}},
      {400, "CounterweightEnd", 0, {0, 58}},
      {400, "HourHand", 0, {0, -100}},  // 0:00
      {400, "HourHand", 1, {1, -100}},
      {400, "HourHand", 90, {71, -70}},  // first mirrored entry, 45.5 degrees
      {400, "HourHand", 179, {100, 0}},  // 2:59 already at 3 o'clock
      {400, "HourHand", 180, {100, 0}},
      {400, "HourHand", 359, {0, 100}},
      {400, "HourHand", 539, {-100, 0}},
      {400, "HourHand", 719, {0, -100}},  // 11:59 at 12 o'clock
      {540, "MinuteMark", 1, {25, -235}},
      {540, "MinuteHand", 1, {21, -201}},  // scaled from the rounded mark, not from sin
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Table(Build(c.side), c.table)[c.index], c.expected)
        << "side " << c.side << ", " << c.table << "[" << c.index << "]";
  }
}

TEST(BuildDialGeometry, OverwritesEveryEntry) {
  DialGeometry reused;
  BuildDialGeometry(200, reused);
  BuildDialGeometry(400, reused);
  EXPECT_EQ(reused, Build(400));

  constexpr int32_t kSentinel = std::numeric_limits<int32_t>::min();
  for (const int32_t side : {1, 200, 255, 400, 10000}) {
    DialGeometry g;
    g.MarkRadius = g.MinuteHandLength = g.HourHandLength = kSentinel;
    ForEachTable(g, [](std::string_view, auto table) {
      for (auto& p : table) p = {kSentinel, kSentinel};
    });
    BuildDialGeometry(side, g);
    EXPECT_NE(g.MarkRadius, kSentinel);
    EXPECT_NE(g.MinuteHandLength, kSentinel);
    EXPECT_NE(g.HourHandLength, kSentinel);
    ForEachTable(g, [&](std::string_view name, auto table) {
      for (std::size_t k = 0; k < table.size(); ++k) {
        EXPECT_TRUE(table[k].x != kSentinel && table[k].y != kSentinel)
            << "side " << side << ", " << name << "[" << k << "] never written";
      }
    });
  }
}

// How far p lies from the point `radius` out at `degrees` clockwise from 12 o'clock.
double DistanceFromTrue(DialPoint p, double degrees, double radius) {
  const double angle = degrees * std::numbers::pi / 180;
  return std::hypot(p.x - radius * std::sin(angle), p.y + radius * std::cos(angle));
}

TEST(BuildDialGeometry, EveryPointLiesWithinAPixelOfItsAngle) {
  const DialGeometry g = Build(400);

  for (std::size_t k = 0; k < 720; ++k) {
    // In the mirrored runs, 90..179 of each quarter, entry k stands half a degree further on.
    const bool mirrored = k % 180 >= 90;
    const double degrees = (mirrored ? k + 1 : k) / 2.0;
    EXPECT_LE(DistanceFromTrue(g.HourHandPoints[k], degrees, 100), 1.0)
        << "HourHand[" << k << "] at " << degrees << " degrees";
  }

  struct Ring {
    std::string_view table;
    double radius;
    double turn;  // the counterweights point away from the tip
  };
  for (const Ring ring :
       {Ring{"MinuteMark", 175, 0}, Ring{"MinuteHand", 150, 0},
        Ring{"CounterweightEnd", 175 / 3.0, 180}, Ring{"CounterweightStart", 175 / 8.0, 180}}) {
    const std::span<const DialPoint> table = Table(g, ring.table);
    for (std::size_t k = 0; k < 60; ++k) {
      const double degrees = k * 6.0 + ring.turn;
      EXPECT_LE(DistanceFromTrue(table[k], degrees, ring.radius), 1.0)
          << ring.table << "[" << k << "] at " << degrees << " degrees";
    }
  }
  for (std::size_t k = 0; k < 12; ++k) {
    EXPECT_LE(DistanceFromTrue(g.HourMarkPoints[k], k * 30.0, 175), 1.0) << "HourMark[" << k << "]";
  }
}

}  // namespace
}  // namespace velmorant
