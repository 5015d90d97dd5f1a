#pragma once

#include <algorithm>
#include <cstdint>

#include "render/pixel_bitmap.h"

namespace velmorant {

// Small geometry of the bitmaps' pixels, for the span cache.

// Whether two views show the same memory the same way.
inline bool SameBitmap(const PixelBitmap& a, const PixelBitmap& b) {
  return a.Pixels() == b.Pixels() && a.Side() == b.Side() && a.Stride() == b.Stride();
}

inline bool IsEmpty(PixelRect r) { return r.width <= 0 || r.height <= 0; }

inline int64_t Area(PixelRect r) { return IsEmpty(r) ? 0 : int64_t{r.width} * r.height; }

inline PixelRect Intersection(PixelRect a, PixelRect b) {
  const int64_t left = std::max(a.left, b.left);
  const int64_t top = std::max(a.top, b.top);
  const int64_t right = std::min(int64_t{a.left} + a.width, int64_t{b.left} + b.width);
  const int64_t bottom = std::min(int64_t{a.top} + a.height, int64_t{b.top} + b.height);
  if (right <= left || bottom <= top) return {};
  return {static_cast<int32_t>(left), static_cast<int32_t>(top),
          static_cast<int32_t>(right - left), static_cast<int32_t>(bottom - top)};
}

// The smallest rectangle holding both; an empty one adds nothing.
inline PixelRect BoundingUnion(PixelRect a, PixelRect b) {
  if (IsEmpty(a)) return b;
  if (IsEmpty(b)) return a;
  const int32_t left = std::min(a.left, b.left);
  const int32_t top = std::min(a.top, b.top);
  const int32_t right = std::max(a.left + a.width, b.left + b.width);
  const int32_t bottom = std::max(a.top + a.height, b.top + b.height);
  return {left, top, right - left, bottom - top};
}

// Whether every pixel of `inner` lies in `outer`; an empty `inner` always does.
inline bool Contains(PixelRect outer, PixelRect inner) {
  return IsEmpty(inner) ||
         (inner.left >= outer.left && inner.top >= outer.top &&
          int64_t{inner.left} + inner.width <= int64_t{outer.left} + outer.width &&
          int64_t{inner.top} + inner.height <= int64_t{outer.top} + outer.height);
}

}  // namespace velmorant
