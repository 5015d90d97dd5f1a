#pragma once

#include <cstddef>
#include <cstdint>

namespace velmorant {

struct PixelRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t width = 0;
  int32_t height = 0;
  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// A view of square 32-bit pixel memory that the desktop layer owns (a DIB
// section on Windows, a cairo image surface on Linux). Pixels are B, G, R, A
// bytes with premultiplied colour; all-zero is fully transparent.
class PixelBitmap {
 public:
  PixelBitmap() = default;
  // `native` is the desktop layer's own handle to the memory (the DIB's DC,
  // the cairo surface), carried through the core unread, so that the layer's
  // renderers and presenters reach it again without a lookup.
  PixelBitmap(uint8_t* pixels, int32_t side, int32_t stride, void* native = nullptr)
      : pixels_(pixels), side_(side), stride_(stride), native_(native) {}

  uint8_t* Pixels() const { return pixels_; }
  void* Native() const { return native_; }
  int32_t Side() const { return side_; }
  int32_t Stride() const { return stride_; }
  bool Empty() const { return pixels_ == nullptr || side_ <= 0; }

  uint32_t* Row(int32_t y) const {
    return reinterpret_cast<uint32_t*>(pixels_ + static_cast<ptrdiff_t>(y) * stride_);
  }
  // 0xAARRGGBB, as the four bytes read on a little-endian machine.
  uint32_t At(int32_t x, int32_t y) const { return Row(y)[x]; }

  // The part of `rect` that lies on this bitmap.
  PixelRect Clip(PixelRect rect) const;

 private:
  uint8_t* pixels_ = nullptr;
  int32_t side_ = 0;
  int32_t stride_ = 0;
  void* native_ = nullptr;
};

// The two raster operations of the renderers, clipped to the bitmaps.
void ClearRect(const PixelBitmap& target, PixelRect rect);  // all-zero pixels
void CopyRect(const PixelBitmap& source, const PixelBitmap& target, PixelRect rect);

}  // namespace velmorant
