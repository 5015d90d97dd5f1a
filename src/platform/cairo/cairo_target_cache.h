#pragma once

#include <cairo.h>

#include <array>
#include <cstdint>

#include "platform/cairo/cairo_handles.h"
#include "platform/cairo/pixel_rects.h"
#include "render/pixel_bitmap.h"

namespace velmorant {

// A cairo surface and context over one bitmap's memory.
struct CairoTarget {
  uint8_t* pixels = nullptr;
  int32_t side = 0;
  int32_t stride = 0;
  CairoSurfacePtr surface;
  CairoContextPtr context;
  bool busy = false;
  uint64_t last_use = 0;

  cairo_t* Context() const { return context.get(); }
  PixelBitmap Bitmap() const { return PixelBitmap(pixels, side, stride); }
  bool Covers(const PixelBitmap& bitmap) const {
    return surface != nullptr && SameBitmap(Bitmap(), bitmap);
  }
};

// Keeps the surfaces and contexts made for bitmaps alive between drawing
// passes, so that a clock tick draws without allocating. `Target` is
// CairoTarget or a type derived from it that serves as an API's handle.
template <typename Target>
class CairoTargetCache {
 public:
  // The face and frame bitmaps, plus the pair that replaces them after a
  // display change while the old entries age out.
  static constexpr size_t kSlots = 4;

  // A target over `bitmap` in cairo's initial drawing state, or null when the
  // bitmap cannot be drawn on.
  Target* Acquire(const PixelBitmap& bitmap) {
    if (bitmap.Empty()) return nullptr;
    Target* chosen = nullptr;
    for (Target& slot : slots_) {
      if (slot.busy) continue;
      if (slot.Covers(bitmap)) {
        chosen = &slot;
        break;
      }
      if (chosen == nullptr || slot.last_use < chosen->last_use) chosen = &slot;
    }
    if (chosen == nullptr) return nullptr;
    if (!chosen->Covers(bitmap) && !Bind(*chosen, bitmap)) return nullptr;
    if (!Reset(*chosen)) return nullptr;
    chosen->busy = true;
    chosen->last_use = ++uses_;
    return chosen;
  }

  void Release(Target* target) {
    if (target == nullptr) return;
    cairo_surface_flush(target->surface.get());
    target->busy = false;
  }

  // Around raw access to a bitmap's memory: cairo finishes its drawing first
  // and learns afterwards that the memory changed behind it.
  void BeforeRawAccess(const PixelBitmap& bitmap) {
    for (Target& slot : slots_) {
      if (slot.Covers(bitmap)) cairo_surface_flush(slot.surface.get());
    }
  }
  void AfterRawWrite(const PixelBitmap& bitmap) {
    for (Target& slot : slots_) {
      if (slot.Covers(bitmap)) cairo_surface_mark_dirty(slot.surface.get());
    }
  }

 private:
  static bool Bind(Target& slot, const PixelBitmap& bitmap) {
    slot.context.reset();
    slot.surface = WrapPixels(bitmap.Pixels(), bitmap.Side(), bitmap.Side(), bitmap.Stride());
    slot.pixels = bitmap.Pixels();
    slot.side = bitmap.Side();
    slot.stride = bitmap.Stride();
    return slot.surface != nullptr;
  }

  // The saved initial state is restored rather than rebuilt; a context that
  // fell into an error state is replaced, as cairo errors are sticky.
  static bool Reset(Target& slot) {
    cairo_t* context = slot.context.get();
    if (context != nullptr && cairo_status(context) == CAIRO_STATUS_SUCCESS) {
      cairo_restore(context);
    } else {
      slot.context.reset(cairo_create(slot.surface.get()));
      context = slot.context.get();
    }
    if (cairo_status(context) != CAIRO_STATUS_SUCCESS) {
      slot.context.reset();
      return false;
    }
    cairo_save(context);
    cairo_new_path(context);
    cairo_surface_mark_dirty(slot.surface.get());
    return true;
  }

  std::array<Target, kSlots> slots_;
  uint64_t uses_ = 0;
};

}  // namespace velmorant
