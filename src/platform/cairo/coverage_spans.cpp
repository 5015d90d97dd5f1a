#include "platform/cairo/coverage_spans.h"

#include <algorithm>
#include <cstring>

#include "platform/cairo/cairo_handles.h"
#include "platform/cairo/pixel_rects.h"

namespace velmorant {
namespace {

// A span's numbers are 16 bits; cairo's image surfaces stop here anyway.
constexpr int32_t kCairoMaxSide = 32767;

// Zeros between two runs of a row cost less kept in one span than a new header.
constexpr int32_t kLongestKeptGap = 6;

// A tick touches a few hundred rows of a large bitmap, each on its own page,
// so the rows of later spans are fetched while the current one is worked on.
constexpr size_t kSpansAhead = 8;

// Two pixels with each of their eight bytes widened to a 16-bit lane, so that
// the product of two bytes fits a lane; the compiler maps them to one SIMD
// register where the machine has them.
typedef uint16_t Lanes __attribute__((vector_size(16)));
typedef uint8_t Bytes16 __attribute__((vector_size(16)));

Lanes Widen(uint64_t two_pixels) {
  typedef uint64_t Halves __attribute__((vector_size(16)));
  const auto bytes = reinterpret_cast<Bytes16>(Halves{two_pixels, 0});
  const Bytes16 zero{};
  return reinterpret_cast<Lanes>(__builtin_shufflevector(bytes, zero, 0, 16, 1, 17, 2, 18, 3, 19,
                                                         4, 20, 5, 21, 6, 22, 7, 23));
}

uint64_t Narrow(Lanes lanes) {
  typedef uint8_t Bytes8 __attribute__((vector_size(8)));
  const Bytes8 bytes = __builtin_convertvector(lanes, Bytes8);
  uint64_t two_pixels;
  std::memcpy(&two_pixels, &bytes, sizeof(two_pixels));
  return two_pixels;
}

// a * b / 255 lane by lane, rounded as pixman does; exact when b is 0 or 255.
Lanes MulDiv255(Lanes a, Lanes b) {
  const Lanes t = a * b + 0x80;
  return (t + (t >> 8)) >> 8;
}

// Composes `color` (two copies) scaled by each pixel's coverage over two
// pixels. No branch on the coverage: edges and insides alternate too
// irregularly to predict, and the arithmetic is exact for none and full.
uint64_t BlendTwo(uint64_t pixels, uint8_t first, uint8_t second, Lanes color) {
  const Lanes cover{first, first, first, first, second, second, second, second};
  const Lanes source = MulDiv255(color, cover);
  const Lanes alpha = __builtin_shufflevector(source, source, 3, 3, 3, 3, 7, 7, 7, 7);
  // Premultiplied channels never exceed their alpha, so no lane passes 255.
  return Narrow(source + MulDiv255(Widen(pixels), 0xFF - alpha));
}

}  // namespace

CoverageSpans::CoverageSpans(const CairoPrimitive& primitive, PixelRect clip) {
  if (!primitive.Visible()) return;
  const PixelRect box =
      Intersection(primitive.Reach(), Intersection(clip, {0, 0, kCairoMaxSide, kCairoMaxSide}));
  if (IsEmpty(box)) return;
  const CairoSurfacePtr mask(cairo_image_surface_create(CAIRO_FORMAT_A8, box.width, box.height));
  if (cairo_surface_status(mask.get()) != CAIRO_STATUS_SUCCESS) return;
  const CairoContextPtr context(cairo_create(mask.get()));
  cairo_translate(context.get(), -box.left, -box.top);
  cairo_set_antialias(context.get(), primitive.antialias);
  primitive.Paint(context.get());
  if (cairo_status(context.get()) != CAIRO_STATUS_SUCCESS) return;
  cairo_surface_flush(mask.get());

  const uint8_t* mask_data = cairo_image_surface_get_data(mask.get());
  const int32_t stride = cairo_image_surface_get_stride(mask.get());
  int32_t left = box.left + box.width;
  int32_t right = box.left;
  int32_t top = -1;
  int32_t bottom = -1;
  for (int32_t row = 0; row < box.height; ++row) {
    const uint8_t* line = mask_data + static_cast<ptrdiff_t>(row) * stride;
    int32_t x = 0;
    while (true) {
      while (x < box.width && line[x] == 0) ++x;
      if (x == box.width) break;
      int32_t end = x + 1;
      for (int32_t probe = end; probe < box.width && probe - end <= kLongestKeptGap; ++probe) {
        if (line[probe] != 0) end = probe + 1;
      }
      spans_.push_back({static_cast<uint16_t>(box.top + row), static_cast<uint16_t>(box.left + x),
                        static_cast<uint16_t>(end - x)});
      coverage_.insert(coverage_.end(), line + x, line + end);
      left = std::min(left, box.left + x);
      right = std::max(right, box.left + end);
      if (top < 0) top = box.top + row;
      bottom = box.top + row + 1;
      x = end;
    }
  }
  spans_.shrink_to_fit();
  coverage_.shrink_to_fit();
  if (top >= 0) bounds_ = {left, top, right - left, bottom - top};
}

void CoverageSpans::Blend(const PixelBitmap& target, uint32_t premultiplied,
                          uint32_t* under) const {
  if (Empty() || !Contains({0, 0, target.Side(), target.Side()}, bounds_)) return;
  const Lanes color = Widen(uint64_t{premultiplied} << 32 | premultiplied);
  const uint8_t* coverage = coverage_.data();
  for (size_t i = 0; i < spans_.size(); ++i) {
    if (i + kSpansAhead < spans_.size()) {
      const Span& later = spans_[i + kSpansAhead];
      __builtin_prefetch(target.Row(later.y) + later.x, 1);
    }
    const Span span = spans_[i];
    uint32_t* pixels = target.Row(span.y) + span.x;
    int32_t k = 0;
    for (; k + 2 <= span.length; k += 2) {
      uint64_t pair;
      std::memcpy(&pair, pixels + k, sizeof(pair));
      if (under != nullptr) std::memcpy(under + k, &pair, sizeof(pair));
      pair = BlendTwo(pair, coverage[k], coverage[k + 1], color);
      std::memcpy(pixels + k, &pair, sizeof(pair));
    }
    if (k < span.length) {
      if (under != nullptr) under[k] = pixels[k];
      pixels[k] = static_cast<uint32_t>(BlendTwo(pixels[k], coverage[k], 0, color));
    }
    coverage += span.length;
    if (under != nullptr) under += span.length;
  }
}

template <typename Copy>
void CoverageSpans::ForEachPartIn(const PixelBitmap& target, PixelRect rect, Copy copy) const {
  const PixelRect r = Intersection(target.Clip(rect), bounds_);
  if (IsEmpty(r)) return;
  const int32_t right = r.left + r.width;
  const int32_t bottom = r.top + r.height;
  size_t offset = 0;
  for (const Span& span : spans_) {
    if (span.y >= bottom) break;
    const int32_t from = std::max<int32_t>(span.x, r.left);
    const int32_t to = std::min<int32_t>(span.x + span.length, right);
    if (span.y >= r.top && from < to) {
      copy(target.Row(span.y) + from, offset + static_cast<size_t>(from - span.x),
           static_cast<size_t>(to - from));
    }
    offset += span.length;
  }
}

void CoverageSpans::Undo(const PixelBitmap& target, const uint32_t* under, PixelRect rect) const {
  ForEachPartIn(target, rect, [under](uint32_t* pixels, size_t offset, size_t count) {
    // Parts are a few pixels long, too short for a call to memcpy to pay.
    for (size_t k = 0; k < count; ++k) pixels[k] = under[offset + k];
  });
}

void CoverageSpans::Resave(const PixelBitmap& target, uint32_t* under, PixelRect rect) const {
  ForEachPartIn(target, rect, [under](const uint32_t* pixels, size_t offset, size_t count) {
    for (size_t k = 0; k < count; ++k) under[offset + k] = pixels[k];
  });
}

}  // namespace velmorant
