#pragma once

#include <cmath>
#include <cstdint>

namespace velmorant {

// Nearest integer, an exact half going to the even neighbour (87.5 -> 88,
// 122.5 -> 122, -0.5 -> 0). Spelled out rather than left to the floating-point
// environment's rounding mode, which a library could change under us.
constexpr int32_t Round(double x) {
  double whole = x >= 0 ? static_cast<double>(static_cast<int64_t>(x))
                        : -static_cast<double>(static_cast<int64_t>(-x));
  if (whole > x) whole -= 1;  // floor
  const double fraction = x - whole;
  auto result = static_cast<int64_t>(whole);
  if (fraction > 0.5 || (fraction == 0.5 && result % 2 != 0)) ++result;
  return static_cast<int32_t>(result);
}

// An odd diameter is raised to the next even number, so a disc stays centred.
constexpr int32_t Even(int32_t n) { return n % 2 != 0 ? n + 1 : n; }

}  // namespace velmorant
