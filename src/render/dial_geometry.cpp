#include "render/dial_geometry.h"

#include <cmath>
#include <cstddef>
#include <numbers>
#include <span>

#include "render/rounding.h"

namespace velmorant {
namespace {

// A table that goes once round the dial is filled from its first eighth. With y
// downward and angles clockwise, a quarter turn maps (x, y) to (-y, x), and the
// mirror across the 45-degree line maps (x, y) to (-y, -x). So one base point
// gives eight: `ascending` is its own index, `descending` the index of its
// mirror image in the first quarter, and each quarter repeats both a quarter
// turn on. The integers are only negated and swapped, so the eight points
// share one rounding and the dial stays exactly symmetric.
void WriteOctants(std::span<DialPoint> table, std::size_t ascending, std::size_t descending,
                  DialPoint p) {
  const std::size_t quarter = table.size() / 4;
  const auto [x, y] = p;
  table[ascending] = {x, y};
  table[descending] = {-y, -x};
  table[quarter + ascending] = {-y, x};
  table[quarter + descending] = {x, -y};
  table[2 * quarter + ascending] = {-x, -y};
  table[2 * quarter + descending] = {y, x};
  table[3 * quarter + ascending] = {y, -x};
  table[3 * quarter + descending] = {-x, y};
}

// Points at 0, 3, 6 and 9 o'clock for the given radius.
void WriteCardinals(std::span<DialPoint> table, int32_t radius) {
  const std::size_t quarter = table.size() / 4;
  table[0] = {0, -radius};
  table[quarter] = {radius, 0};
  table[2 * quarter] = {0, radius};
  table[3 * quarter] = {-radius, 0};
}

void BuildHourMarks(int32_t a, std::array<DialPoint, 12>& marks) {
  WriteCardinals(marks, a);
  const int32_t d = Round(a * 0.5);
  const int32_t e = Round(a * 0.8660254037844387);
  marks[1] = {d, -e};
  marks[2] = {e, -d};
  marks[4] = {e, d};
  marks[5] = {d, e};
  marks[7] = {-d, e};
  marks[8] = {-e, d};
  marks[10] = {-e, -d};
  marks[11] = {-d, -e};
}

// The counterweight points away from the second hand's tip, so at second 0 it
// hangs below the centre.
void WriteCounterweightCardinals(std::span<DialPoint> table, int32_t radius) {
  WriteCardinals(table, -radius);
}

// 179 - j, not 180 - j: in each mirrored run (the second half of every quarter) entry k
// holds (k + 1) / 2 degrees, so 2:59 already points at 3 o'clock and no entry
// lies exactly on 45 degrees, yet each of the 720 entries is written once.
void BuildHourHand(int32_t n, std::array<DialPoint, 720>& hand) {
  constexpr double kThirtyDegrees = 0.5235987755982989;
  for (int j = 0; j < 90; ++j) {
    const double phi =
        j < 60 ? j * std::numbers::pi / 360 : (j - 60) * std::numbers::pi / 360 + kThirtyDegrees;
    const DialPoint base{Round(n * std::sin(phi)), -Round(n * std::cos(phi))};
    const auto k = static_cast<std::size_t>(j);
    WriteOctants(hand, k, 179 - k, base);
  }
}

}  // namespace

void BuildDialGeometry(int32_t side, DialGeometry& geometry) {
  const int32_t a = Round(static_cast<double>(int64_t{side} * 35) / 80);
  geometry.MarkRadius = a;
  BuildHourMarks(a, geometry.HourMarkPoints);

  WriteCardinals(geometry.MinuteMarkPoints, a);
  WriteCounterweightCardinals(geometry.CounterweightEndPoints, Round(a / 3.0));
  WriteCounterweightCardinals(geometry.CounterweightStartPoints, Round(a / 8.0));
  for (int i = 1; i <= 7; ++i) {
    const double theta = i * std::numbers::pi / 30;
    const double s = a * std::sin(theta);
    const double c = a * std::cos(theta);
    const auto k = static_cast<std::size_t>(i);
    WriteOctants(geometry.MinuteMarkPoints, k, 15 - k, {Round(s), Round(-c)});
    WriteOctants(geometry.CounterweightEndPoints, k, 15 - k, {-Round(s / 3), -Round(-c / 3)});
    WriteOctants(geometry.CounterweightStartPoints, k, 15 - k, {-Round(s / 8), -Round(-c / 8)});
  }

  // Scaled from the rounded marks, so the minute hand's tip lines up with its dot.
  const int32_t m = Round(a / 35.0 * 30);
  geometry.MinuteHandLength = m;
  WriteCardinals(geometry.MinuteHandPoints, m);
  for (std::size_t k = 1; k <= 7; ++k) {
    const DialPoint mark = geometry.MinuteMarkPoints[k];
    WriteOctants(geometry.MinuteHandPoints, k, 15 - k,
                 {Round(static_cast<double>(int64_t{mark.x} * 30) / 35),
                  Round(static_cast<double>(int64_t{mark.y} * 30) / 35)});
  }

  const int32_t n = Round(static_cast<double>(int64_t{m} * 2) / 3);
  geometry.HourHandLength = n;
  BuildHourHand(n, geometry.HourHandPoints);
}

}  // namespace velmorant
