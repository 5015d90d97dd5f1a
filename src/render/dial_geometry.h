#pragma once

#include <array>
#include <cstdint>

namespace velmorant {

// An offset from the dial's centre, x to the right and y downward.
struct DialPoint {
  int32_t x = 0;
  int32_t y = 0;
  friend bool operator==(const DialPoint&, const DialPoint&) = default;
};

// Every point the renderers need, precomputed for one side so that drawing
// evaluates no trigonometry. Angles run clockwise from 12 o'clock.
struct DialGeometry {
  int32_t MarkRadius = 0;
  int32_t MinuteHandLength = 0;
  int32_t HourHandLength = 0;
  std::array<DialPoint, 12> HourMarkPoints{};
  std::array<DialPoint, 60> MinuteMarkPoints{};        // index: minute mark, second-hand tip
  std::array<DialPoint, 60> CounterweightEndPoints{};  // opposite the tip, a third out
  std::array<DialPoint, 60> CounterweightStartPoints{};  // opposite the tip, an eighth out
  std::array<DialPoint, 60> MinuteHandPoints{};
  std::array<DialPoint, 720> HourHandPoints{};  // index: hour * 60 + minute

  friend bool operator==(const DialGeometry&, const DialGeometry&) = default;
};

// Overwrites every member of `geometry` for a dial of the given side.
void BuildDialGeometry(int32_t side, DialGeometry& geometry);

}  // namespace velmorant
