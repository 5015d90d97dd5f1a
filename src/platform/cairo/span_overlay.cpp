/*
 * Makes repeated copies from one bitmap to another cheap by remembering what was painted since.
 * BitBlt copies and starts tracking the pair; Paint then blends cached coverage onto the target
 * and keeps the pixels beneath; the next copy inside the tracked area puts those pixels back
 * instead of copying everything. Kept pixels must lead back to the source, so a change to the
 * source seen here, or a foreign raster operation on the target, ends the tracking.
 */
#include "platform/cairo/span_overlay.h"

#include <algorithm>
#include <functional>
#include <utility>

#include "platform/cairo/pixel_rects.h"

namespace velmorant {

size_t SpanOverlay::KeyHash::operator()(const Key& key) const {
  const CairoPrimitive& p = key.primitive;
  size_t hash = static_cast<size_t>(p.shape) | size_t{p.stroke} << 2 |
                static_cast<size_t>(p.cap) << 3 | static_cast<size_t>(p.antialias) << 6;
  // Multiplying after each XOR makes the order of the numbers count, so swapped coordinates do not
  // simply cancel out.
  const auto mix = [&hash](size_t value) { hash = (hash ^ value) * 0x100000001B3u; };
  for (const double value : {p.x1, p.y1, p.x2, p.y2, p.width}) mix(std::hash<double>{}(value));
  for (const int32_t value : {key.clip.left, key.clip.top, key.clip.width, key.clip.height}) {
    mix(static_cast<size_t>(static_cast<uint32_t>(value)));
  }
  return hash;
}

bool SpanOverlay::Tracks(const PixelBitmap& bitmap) const {
  // Untrack leaves target_ as it was, so the flag has to be tested too.
  return tracking_ && SameBitmap(bitmap, target_);
}

void SpanOverlay::BitBlt(const PixelBitmap& target, PixelRect rect, const PixelBitmap* source,
                         RasterOp op) {
  const bool copy = op == RasterOp::SrcCopy && source != nullptr && !SameBitmap(*source, target);
  const PixelRect area = copy ? source->Clip(target.Clip(rect)) : target.Clip(rect);
  // The shortcut holds only inside base_: outside it, the target's pixels need not have come from
  // the source.
  if (copy && Tracks(target) && SameBitmap(*source, source_) && Contains(base_, area)) {
    RestoreOverlays(area);
    return;
  }
  MemoryRaster().BitBlt(target, rect, source, op);
  // Writing to the source makes the kept pixels stale, and anything but a copy from that source
  // changes the target beneath the overlays.
  if (tracking_ && (SameBitmap(target, source_) ||
                    (Tracks(target) && !(copy && SameBitmap(*source, source_))))) {
    Untrack();
  }
  if (!copy || IsEmpty(area)) return;
  // A larger copy of the same source makes a fresh start; a smaller one
  // leaves the overlays, whose kept pixels still lead back to the source.
  if (!Tracks(target) || Area(area) > Area(base_)) Track(target, *source, area);
}

void SpanOverlay::Paint(const CairoTarget& target, PixelRect clip, const CairoPrimitive& primitive,
                        const SolidColor& color) {
  if (!primitive.Visible()) return;
  const PixelBitmap bitmap = target.Bitmap();
  if (!Tracks(bitmap)) {
    // Drawing on the source itself would leave the kept pixels out of date.
    if (tracking_ && SameBitmap(bitmap, source_)) Untrack();
    cairo_t* context = target.Context();
    color.SetSource(context);
    primitive.Paint(context);
    return;
  }
  // The clip is cut to the bitmap because Blend draws nothing when the bounds of the spans leave
  // it.
  const SharedSpans& spans =
      Spans(primitive, Intersection(clip, {0, 0, bitmap.Side(), bitmap.Side()}));
  if (spans->Empty()) return;
  uint32_t* under = nullptr;
  // Each shape's kept pixels follow those of the one before: after shapes of 300 and 200 pixels,
  // the second starts at 300 and under_used_ is 500. The pointer is taken after the resize, which
  // may move the buffer. Past kMaxOverlays nothing is kept, and spill_ grows to mark what must be
  // copied from the source again.
  if (overlay_count_ < kMaxOverlays) {
    const size_t needed = under_used_ + spans->PixelCount();
    if (under_.size() < needed) under_.resize(needed);
    under = under_.data() + under_used_;
    overlays_[overlay_count_++] = {spans, under_used_};
    under_used_ = needed;
  } else {
    spill_ = BoundingUnion(spill_, spans->Bounds());
  }
  // Blend writes to the memory directly, so cairo finishes its own drawing first and is told
  // afterwards which pixels changed.
  cairo_surface_flush(target.surface.get());
  spans->Blend(bitmap, color.Premultiplied(), under);
  const PixelRect drawn = spans->Bounds();
  cairo_surface_mark_dirty_rectangle(target.surface.get(), drawn.left, drawn.top, drawn.width,
                                     drawn.height);
}

size_t SpanOverlay::CachedBytes() const {
  // A node holds the pair, the next pointer and the hash; make_shared puts the
  // spans after two reference counts.
  constexpr size_t kPerShape = sizeof(std::pair<const Key, SharedSpans>) + 2 * sizeof(void*) +
                               2 * sizeof(long) + sizeof(CoverageSpans);
  size_t bytes = cache_.bucket_count() * sizeof(void*) + under_.capacity() * sizeof(uint32_t);
  for (const auto& [key, spans] : cache_) bytes += kPerShape + spans->Bytes();
  return bytes;
}

void SpanOverlay::Track(const PixelBitmap& target, const PixelBitmap& source, PixelRect area) {
  Untrack();
  tracking_ = true;
  target_ = target;
  source_ = source;
  base_ = area;
  if (area != cache_area_) {
    // A new size: nothing cached fits it, and the memory goes back (an
    // assignment from {} would clear them but keep their memory).
    decltype(cache_)().swap(cache_);
    decltype(under_)().swap(under_);
    cache_area_ = area;
  }
}

// Drops the overlays but not the cached shapes or the buffer, so tracking the same area again can
// reuse them.
void SpanOverlay::Untrack() {
  tracking_ = false;
  for (size_t i = 0; i < overlay_count_; ++i) overlays_[i].spans.reset();
  overlay_count_ = 0;
  under_used_ = 0;
  spill_ = {};
}

void SpanOverlay::RestoreOverlays(PixelRect area) {
  // Newest first, because a later shape kept pixels already coloured by earlier ones: undoing B
  // brings back A's colour, and undoing A then brings back the source.
  for (size_t i = overlay_count_; i-- > 0;) {
    overlays_[i].spans->Undo(target_, under_.data() + overlays_[i].under, area);
  }
  // This follows the undo, as a shape painted over spilled pixels kept those and has just put them
  // back. A spill only partly inside `area` stays recorded for a later copy.
  if (!IsEmpty(spill_)) {
    CopyRect(source_, target_, Intersection(spill_, area));
    if (Contains(area, spill_)) spill_ = {};
  }
  // Shapes wholly inside `area` are gone. The rest keep, inside it, the
  // source's pixels that are there now, and move down, in order, with what
  // they keep.
  size_t kept = 0;
  // With 300, 200 and 100 pixels kept at 0, 300 and 500, losing the first shape moves the others
  // to 0 and 200 and leaves 300 in use. `used` never passes the current shape's old offset, so
  // later shapes' pixels are not overwritten.
  size_t used = 0;
  for (size_t i = 0; i < overlay_count_; ++i) {
    Overlay& overlay = overlays_[i];
    if (Contains(area, overlay.spans->Bounds())) {
      overlay.spans.reset();
      continue;
    }
    const size_t count = overlay.spans->PixelCount();
    std::copy_n(under_.begin() + static_cast<ptrdiff_t>(overlay.under), count,
                under_.begin() + static_cast<ptrdiff_t>(used));
    overlay.under = used;
    overlay.spans->Resave(target_, under_.data() + used, area);
    used += count;
    if (kept != i) overlays_[kept] = std::move(overlay);
    ++kept;
  }
  overlay_count_ = kept;
  under_used_ = used;
}

const SpanOverlay::SharedSpans& SpanOverlay::Spans(const CairoPrimitive& primitive,
                                                    PixelRect clip) {
  const Key key{primitive, clip};
  if (const auto found = cache_.find(key); found != cache_.end()) return found->second;
  // Overlays hold their own share of their spans, so emptying the cache does not free what a later
  // undo needs. It does invalidate references returned earlier.
  if (cache_.size() >= kMaxCachedShapes) cache_.clear();
  return cache_.emplace(key, std::make_shared<const CoverageSpans>(primitive, clip)).first->second;
}

}  // namespace velmorant
