/*
 * Copies a rectangle of the frame into a caller's buffer while scaling all four channels by one
 * alpha, colour along with opacity because the pixels are premultiplied.
 */
#include "platform/gtk/faded_copy.h"

#include <algorithm>
#include <cstring>

namespace velmorant {

uint32_t FadePixel(uint32_t argb, uint32_t alpha) {
  return FadeChannel(argb >> 24, alpha) << 24 | FadeChannel((argb >> 16) & 0xff, alpha) << 16 |
         FadeChannel((argb >> 8) & 0xff, alpha) << 8 | FadeChannel(argb & 0xff, alpha);
}

PixelRect CopyFaded(const PixelBitmap& frame, PixelRect rect, int32_t side, uint32_t alpha,
                    uint8_t* to, ptrdiff_t to_stride) {
  // The cut is to the frame first, then to the square from 0 to `side`; if nothing is left, `to`
  // is not touched.
  const PixelRect on_frame = frame.Clip(rect);
  const int32_t left = std::max(on_frame.left, 0);
  const int32_t top = std::max(on_frame.top, 0);
  const int32_t right = std::min(on_frame.left + on_frame.width, side);
  const int32_t bottom = std::min(on_frame.top + on_frame.height, side);
  if (right <= left || bottom <= top) return {};
  for (int32_t y = top; y < bottom; ++y) {
    const uint32_t* from = frame.Row(y) + left;
    auto* row = reinterpret_cast<uint32_t*>(to + static_cast<ptrdiff_t>(y) * to_stride) + left;
    // At 255 fading would give back every channel unchanged, so whole rows are copied.
    if (alpha >= 255) {
      std::memcpy(row, from, static_cast<size_t>(right - left) * sizeof(uint32_t));
    } else {
      std::transform(from, from + (right - left), row,
                     [alpha](uint32_t argb) { return FadePixel(argb, alpha); });
    }
  }
  return {left, top, right - left, bottom - top};
}

}  // namespace velmorant
