#pragma once

#include <cstdint>
#include <string>

#include "platform/cairo/cairo_handles.h"
#include "render/pixel_bitmap.h"

namespace velmorant {

// Square 32-bit premultiplied pixel memory held by a cairo image surface; its
// ARGB32 layout is the BGRA byte order of PixelBitmap on little-endian machines.
class CairoBitmap {
 public:
  // All pixels zero, that is fully transparent.
  explicit CairoBitmap(int32_t side);

  CairoBitmap(CairoBitmap&&) noexcept = default;
  CairoBitmap& operator=(CairoBitmap&&) noexcept = default;
  CairoBitmap(const CairoBitmap&) = delete;
  CairoBitmap& operator=(const CairoBitmap&) = delete;

  // Empty when cairo could not make the surface.
  PixelBitmap View() const;

 private:
  CairoSurfacePtr surface_;
};

// Writes the top-left `side` x `side` square of `bitmap` as a PNG file with
// straight alpha. False when the square does not fit or the file is not written.
bool WritePng(const PixelBitmap& bitmap, int32_t side, const std::string& path);

}  // namespace velmorant
