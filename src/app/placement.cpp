/*
 * Pure arithmetic that fits the clock's square to a given screen; nothing is stored, so the order
 * of the clamps within each function decides which limit wins when they conflict.
 */
#include "app/placement.h"

#include <algorithm>

namespace velmorant {

int32_t StartSide(int64_t side, ScreenRect screen) {
  side = std::max<int64_t>(side, kMinimumSide);
  side = std::min<int64_t>(side, screen.width);
  side = std::min<int64_t>(side, screen.height);
  return static_cast<int32_t>(side);
}

int32_t DisplayChangeSide(int64_t side, ScreenRect screen) {
  side = std::min<int64_t>(side, screen.width);
  side = std::min<int64_t>(side, screen.height);
  return static_cast<int32_t>(side);
}

ScreenPoint ClampPlace(int64_t left, int64_t top, int64_t side, ScreenRect screen) {
  const int64_t right = int64_t{screen.left} + screen.width;
  const int64_t bottom = int64_t{screen.top} + screen.height;
  if (left + side >= right) left = right - side;
  if (top + side >= bottom) top = bottom - side;
  // Must follow the right and bottom pull, which can overshoot: on a screen from 0 to 1920, side
  // 2000 gives left -80, raised here to 0.
  left = std::max<int64_t>(left, screen.left);
  top = std::max<int64_t>(top, screen.top);
  return {static_cast<int32_t>(left), static_cast<int32_t>(top)};
}

int32_t ResizeSide(int64_t side, int32_t left, int32_t top, ScreenRect screen) {
  const int64_t right = int64_t{screen.left} + screen.width;
  const int64_t bottom = int64_t{screen.top} + screen.height;
  if (left + side >= right) side = right - left;
  if (top + side >= bottom) side = bottom - top;
  // Must follow the edge cut: with right 1920 and left 1800 only 120 remains, raised here to 255.
  side = std::max<int64_t>(side, kMinimumSide);
  side = std::min<int64_t>(side, screen.height);
  side = std::min<int64_t>(side, screen.width);
  return static_cast<int32_t>(side);
}

}  // namespace velmorant
