#pragma once

#include <array>
#include <cstdlib>

#include "render/dial_geometry.h"
#include "render/pixel_bitmap.h"
#include "render/rounding.h"

namespace velmorant {

// Pen widths of the second hand, shared by both back-ends.
inline int32_t PointerWidth(int32_t side) { return std::max(Round(side / 200.0), 2); }
inline int32_t CounterweightWidth(int32_t side) { return Round(side / 200.0 * 3); }

// The box of the segment from the centre to centre + offset, grown by margin
// on every side.
inline PixelRect SegmentBox(int32_t cx, int32_t cy, DialPoint offset, int32_t margin) {
  return {std::min(cx, cx + offset.x) - margin, std::min(cy, cy + offset.y) - margin,
          std::abs(offset.x) + 2 * margin, std::abs(offset.y) + 2 * margin};
}

// The hub is drawn at the same place every second, yet its antialiased rim
// would blend once more on every tick unless it is restored too. Where the
// counterweight's width does not reach a pixel past the hub of either
// back-end (side 280, for one), the stem's rectangle grows to do so.
inline int32_t StemAreaMargin(int32_t side) {
  const int32_t hub_reach = std::max(Even(Round(side / 40.0)) / 2, Round(side / 80.0)) + 1;
  return std::max(CounterweightWidth(side), hub_reach);
}

// The two rectangles that hold everything the second hand for `second`
// painted: the pointer, and the stem with the counterweight and the hub. A
// tick restores them from the face to erase the old hand.
inline std::array<PixelRect, 2> SecondHandArea(const DialGeometry& geometry, int32_t side,
                                               int32_t second) {
  const int32_t c = side / 2;
  return {SegmentBox(c, c, geometry.MinuteMarkPoints[second], PointerWidth(side)),
          SegmentBox(c, c, geometry.CounterweightEndPoints[second], StemAreaMargin(side))};
}

}  // namespace velmorant
