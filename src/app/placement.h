#pragma once

#include <cstdint>

#include "app/ports/system_facts.h"

namespace velmorant {

// The limits on the clock's place and side. Every argument is any 32-bit
// number (stored settings, a pointer far off the screen), so the sums are
// taken in 64 bits; every result lies in 32 bits. The screen is the primary
// one, and the clock's top-left corner is kept on it.

inline constexpr int32_t kMinimumSide = 255;

struct ScreenPoint {
  int32_t x = 0;
  int32_t y = 0;
  friend bool operator==(const ScreenPoint&, const ScreenPoint&) = default;
};

// A side read from the settings at start-up: at least 255, then at most the
// screen's width and height (the screen wins over the minimum).
int32_t StartSide(int64_t stored_side, ScreenRect screen);

// A side kept across a display change: at most the new screen's width and
// height, with no minimum (a screen under 255 pixels still holds the clock).
int32_t DisplayChangeSide(int64_t side, ScreenRect screen);

// A square of `side` pulled back onto the screen: first off the right and
// bottom edges, then off the left and top, so a square larger than the screen
// ends at its top-left corner.
ScreenPoint ClampPlace(int64_t left, int64_t top, int64_t side, ScreenRect screen);

// The side a right drag asks for, with the top-left corner at (left, top):
// first cut at the right and bottom edges, then at least 255 (the minimum
// wins over the edges, so the clock may reach past them), then at most the
// screen's height and width.
int32_t ResizeSide(int64_t wanted, int32_t left, int32_t top, ScreenRect screen);

}  // namespace velmorant
