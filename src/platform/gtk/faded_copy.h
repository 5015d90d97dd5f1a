#pragma once

#include <cstddef>
#include <cstdint>

#include "render/pixel_bitmap.h"

namespace velmorant {

// The faded value of one premultiplied channel, rounded as pixman rounds a
// constant mask, so that a window painted through cairo and one put through
// shared memory show the same pixels.
constexpr uint32_t FadeChannel(uint32_t value, uint32_t alpha) {
  const uint32_t t = value * alpha + 0x80;
  return (t + (t >> 8)) >> 8;
}
uint32_t FadePixel(uint32_t argb, uint32_t alpha);

// Copies `rect` of `frame`, cut to the dial's `side` square, faded by `alpha`,
// to the same place in `to`, whose rows are `to_stride` bytes apart. Returns
// the rectangle copied, empty when nothing was.
PixelRect CopyFaded(const PixelBitmap& frame, PixelRect rect, int32_t side, uint32_t alpha,
                    uint8_t* to, ptrdiff_t to_stride);

}  // namespace velmorant
