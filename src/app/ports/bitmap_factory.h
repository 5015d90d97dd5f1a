#pragma once

#include <memory>

#include "render/pixel_bitmap.h"

namespace velmorant {

// Square 32-bit premultiplied pixel memory that the desktop can present
// directly (a DIB section on Windows, a cairo image surface on Linux), freed
// with the object.
class OwnedBitmap {
 public:
  virtual ~OwnedBitmap() = default;
  // Empty when the memory could not be had.
  virtual PixelBitmap View() const = 0;
};

class BitmapFactory {
 public:
  virtual ~BitmapFactory() = default;
  virtual std::unique_ptr<OwnedBitmap> Create(int32_t side) = 0;
};

}  // namespace velmorant
