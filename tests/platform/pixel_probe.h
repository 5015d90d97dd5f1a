#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

#include "render/pixel_bitmap.h"

namespace velmorant {

inline int Alpha(const PixelBitmap& bitmap, int32_t x, int32_t y) {
  return static_cast<int>(bitmap.At(x, y) >> 24);
}
inline int Red(const PixelBitmap& bitmap, int32_t x, int32_t y) {
  return static_cast<int>((bitmap.At(x, y) >> 16) & 0xFF);
}
inline int Green(const PixelBitmap& bitmap, int32_t x, int32_t y) {
  return static_cast<int>((bitmap.At(x, y) >> 8) & 0xFF);
}
inline int Blue(const PixelBitmap& bitmap, int32_t x, int32_t y) {
  return static_cast<int>(bitmap.At(x, y) & 0xFF);
}

inline void FillAll(const PixelBitmap& bitmap, uint32_t argb) {
  for (int32_t y = 0; y < bitmap.Side(); ++y) {
    for (int32_t x = 0; x < bitmap.Side(); ++x) bitmap.Row(y)[x] = argb;
  }
}

// Antialiased coverage of one pixel: whole, about half (an edge that halves
// the pixel) or none.
enum class Coverage { Full, Half, Empty };

struct Probe {
  int32_t x;
  int32_t y;
  Coverage coverage;
};

inline ::testing::AssertionResult Covered(const PixelBitmap& bitmap, const Probe& probe) {
  const int alpha = Alpha(bitmap, probe.x, probe.y);
  const bool ok = probe.coverage == Coverage::Full   ? alpha >= 0xF0
                  : probe.coverage == Coverage::Half ? alpha >= 0x70 && alpha <= 0x90
                                                     : alpha == 0;
  if (ok) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "pixel (" << probe.x << ", " << probe.y << ") has alpha " << alpha;
}

// Equal coverage at equal distances left, right, above and below (x, y). The
// curve approximation leaves a few levels of noise on antialiased edges; half
// a pixel of misplacement shows as a difference of a hundred or more.
inline ::testing::AssertionResult SymmetricAbout(const PixelBitmap& bitmap, int32_t x, int32_t y,
                                                 int32_t reach) {
  constexpr int kNoise = 4;
  for (int32_t d = 1; d <= reach; ++d) {
    const int right = Alpha(bitmap, x + d, y);
    for (const int other :
         {Alpha(bitmap, x - d, y), Alpha(bitmap, x, y + d), Alpha(bitmap, x, y - d)}) {
      if (std::abs(other - right) > kNoise) {
        return ::testing::AssertionFailure()
               << "alpha " << right << " and " << other << " at distance " << d;
      }
    }
  }
  return ::testing::AssertionSuccess();
}

inline bool OnlyOpaqueOrEmpty(const PixelBitmap& bitmap) {
  for (int32_t y = 0; y < bitmap.Side(); ++y) {
    for (int32_t x = 0; x < bitmap.Side(); ++x) {
      const int alpha = Alpha(bitmap, x, y);
      if (alpha != 0 && alpha != 0xFF) return false;
    }
  }
  return true;
}

inline int CountDrawn(const PixelBitmap& bitmap) {
  int drawn = 0;
  for (int32_t y = 0; y < bitmap.Side(); ++y) {
    for (int32_t x = 0; x < bitmap.Side(); ++x) drawn += Alpha(bitmap, x, y) != 0 ? 1 : 0;
  }
  return drawn;
}

}  // namespace velmorant
