#pragma once

#include <memory>

#include "render/pixel_bitmap.h"

namespace velmorant {

// Square 32-bit premultiplied pixel memory that the desktop can present
// directly (a DIB section on Windows, a cairo image surface on Linux), freed
// with the object. Shared: a window that keeps showing a frame keeps the
// frame's memory alive, even after the clock replaced its bitmaps.
class OwnedBitmap {
 public:
  virtual ~OwnedBitmap() = default;
  // Empty when the memory could not be had.
  virtual PixelBitmap View() const = 0;
};

class BitmapFactory {
 public:
  virtual ~BitmapFactory() = default;
  // Null when the memory could not be had.
  virtual std::shared_ptr<OwnedBitmap> Create(int32_t side) = 0;
};

}  // namespace velmorant
