#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/cairo/cairo_primitive.h"
#include "platform/cairo/cairo_target_cache.h"
#include "platform/cairo/coverage_spans.h"
#include "render/raster_api.h"

namespace velmorant {

// Makes a clock tick cheap: a bitmap copied from another one (the frame from
// the face) has its shapes blended from cached coverage spans, each keeping
// the pixels it covered, and copying a rectangle back from the source puts
// back only those pixels instead of copying the whole rectangle.
//
// One target is tracked at a time, from a copy into it until its source
// changes or it is written some other way. While it is tracked every shape
// drawn on it goes through spans, so that it only changes in ways seen here;
// shapes on other bitmaps are painted by cairo. The same spans serve a full
// frame and a tick, so both give the same pixels.
//
// Spans are cached per shape and its clip, never per colour. The cache is
// emptied when the tracked area changes (a new size) and when it reaches
// kMaxCachedShapes, well above the shapes of the 60 second-hand positions.
class SpanOverlay {
 public:
  static constexpr size_t kMaxCachedShapes = 1024;

  void BitBlt(const PixelBitmap& target, PixelRect rect, const PixelBitmap* source, RasterOp op);

  // Paints `primitive` on `target`, limited to `clip`, which lies on the bitmap.
  void Paint(const CairoTarget& target, PixelRect clip, const CairoPrimitive& primitive,
             const SolidColor& color);

  bool Tracks(const PixelBitmap& bitmap) const;
  // What the cached spans and the kept pixels take, with the bookkeeping.
  size_t CachedBytes() const;

 private:
  struct Key {
    CairoPrimitive primitive;
    PixelRect clip;
    friend bool operator==(const Key&, const Key&) = default;
  };
  struct KeyHash {
    size_t operator()(const Key& key) const;
  };
  using SharedSpans = std::shared_ptr<const CoverageSpans>;

  // A shape drawn on the target since it was copied, with where its kept
  // pixels start in `under_`.
  struct Overlay {
    SharedSpans spans;
    size_t under = 0;
  };

  // Enough for the shapes of two second hands, those put back and those drawn.
  static constexpr size_t kMaxOverlays = 32;

  void Track(const PixelBitmap& target, const PixelBitmap& source, PixelRect area);
  void Untrack();
  void RestoreOverlays(PixelRect area);
  const SharedSpans& Spans(const CairoPrimitive& primitive, PixelRect clip);

  // Inside `base_` the target equals the source but for the overlays and the
  // `spill_` rectangle. Undoing the overlays newest first gives the source's
  // pixels back; past kMaxOverlays shapes keep nothing and widen the spill,
  // which is copied from the source instead.
  bool tracking_ = false;
  PixelBitmap target_;
  PixelBitmap source_;
  PixelRect base_;
  std::array<Overlay, kMaxOverlays> overlays_;
  size_t overlay_count_ = 0;
  std::vector<uint32_t> under_;  // grows to the most ever kept at once, then stays
  size_t under_used_ = 0;
  PixelRect spill_;

  std::unordered_map<Key, SharedSpans, KeyHash> cache_;
  PixelRect cache_area_;
};

}  // namespace velmorant
