/*
 * Lets the application create shared bitmaps without knowing cairo: each one owns its surface
 * until the last shared_ptr goes, and a failed surface shows as an empty view, not a null result.
 */
#pragma once

#include <memory>

#include "app/ports/bitmap_factory.h"
#include "platform/cairo/cairo_bitmap.h"

namespace velmorant {

// The clock's bitmaps as cairo image surfaces.
class CairoBitmapFactory final : public BitmapFactory {
 public:
  std::shared_ptr<OwnedBitmap> Create(int32_t side) override {
    return std::make_shared<Owned>(side);
  }

 private:
  class Owned final : public OwnedBitmap {
   public:
    explicit Owned(int32_t side) : bitmap_(side) {}
    PixelBitmap View() const override { return bitmap_.View(); }

   private:
    CairoBitmap bitmap_;
  };
};

}  // namespace velmorant
