/*
 * Clips rectangles to a bitmap, and clears or copies the clipped part row by row.
 */
#include "render/pixel_bitmap.h"

#include <algorithm>
#include <cstring>

namespace velmorant {

PixelRect PixelBitmap::Clip(PixelRect rect) const {
  // Sums are taken in 64 bits, so a left near INT32_MAX plus a width cannot overflow. On a side of
  // 10, left -5 with width 20 becomes left 0 with width 10.
  const int64_t left = std::max<int64_t>(rect.left, 0);
  const int64_t top = std::max<int64_t>(rect.top, 0);
  const int64_t right = std::min<int64_t>(int64_t{rect.left} + rect.width, side_);
  const int64_t bottom = std::min<int64_t>(int64_t{rect.top} + rect.height, side_);
  if (Empty() || right <= left || bottom <= top) return {};
  return {static_cast<int32_t>(left), static_cast<int32_t>(top),
          static_cast<int32_t>(right - left), static_cast<int32_t>(bottom - top)};
}

void ClearRect(const PixelBitmap& target, PixelRect rect) {
  const PixelRect r = target.Clip(rect);
  for (int32_t y = r.top; y < r.top + r.height; ++y) {
    std::memset(target.Row(y) + r.left, 0, static_cast<size_t>(r.width) * 4);
  }
}

void CopyRect(const PixelBitmap& source, const PixelBitmap& target, PixelRect rect) {
  // Clipping to both bitmaps keeps the copy in bounds when their sides differ; an empty result
  // runs no rows.
  const PixelRect r = source.Clip(target.Clip(rect));
  for (int32_t y = r.top; y < r.top + r.height; ++y) {
    std::memcpy(target.Row(y) + r.left, source.Row(y) + r.left, static_cast<size_t>(r.width) * 4);
  }
}

}  // namespace velmorant
