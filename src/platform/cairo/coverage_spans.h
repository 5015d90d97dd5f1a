#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/cairo/cairo_primitive.h"
#include "render/pixel_bitmap.h"

namespace velmorant {

// The antialiased coverage of one primitive, rasterised once by cairo into an
// A8 mask and kept as row spans: only the runs of covered pixels, not the
// mask. Blending the same spans again gives the same pixels; what they
// covered can be kept while blending and put back later.
class CoverageSpans {
 public:
  // What `primitive` covers inside `clip`, which lies on the bitmaps it will
  // be blended onto. Empty when it covers nothing or cairo fails.
  CoverageSpans(const CairoPrimitive& primitive, PixelRect clip);

  bool Empty() const { return spans_.empty(); }
  // The smallest rectangle holding every span.
  PixelRect Bounds() const { return bounds_; }
  // How many pixels the spans hold, so the length of what Blend keeps.
  size_t PixelCount() const { return coverage_.size(); }
  size_t Bytes() const { return spans_.capacity() * sizeof(Span) + coverage_.capacity(); }

  // Composes `premultiplied` (0xAARRGGBB) over `target`, scaled by the
  // coverage. Unless `under` is null, first keeps there the PixelCount()
  // pixels it is about to change.
  void Blend(const PixelBitmap& target, uint32_t premultiplied, uint32_t* under) const;
  // Puts back the kept pixels that lie inside `rect`.
  void Undo(const PixelBitmap& target, const uint32_t* under, PixelRect rect) const;
  // Keeps afresh the pixels inside `rect`, as they are now.
  void Resave(const PixelBitmap& target, uint32_t* under, PixelRect rect) const;

 private:
  // A row, its first column and a length; cairo's image surfaces stop at
  // 32767 pixels a side, so 16 bits hold each.
  struct Span {
    uint16_t y;
    uint16_t x;
    uint16_t length;
  };

  // Calls copy(pixels, offset, count) for each part of a span inside `rect`,
  // with the offset of its first pixel in the kept pixels.
  template <typename Copy>
  void ForEachPartIn(const PixelBitmap& target, PixelRect rect, Copy copy) const;

  // Row by row; the coverage bytes of all spans follow each other.
  std::vector<Span> spans_;
  std::vector<uint8_t> coverage_;
  PixelRect bounds_;
};

}  // namespace velmorant
