#pragma once

#include "render/pixel_bitmap.h"

namespace velmorant {

// The raster operations of BitBlt that the renderers use.
enum class RasterOp { Blackness, SrcCopy };

class RasterApi {
 public:
  virtual ~RasterApi() = default;
  // Blackness clears `rect` of `target`; SrcCopy copies `rect` of `*source`
  // to the same place in `target`.
  virtual void BitBlt(const PixelBitmap& target, PixelRect rect, const PixelBitmap* source,
                      RasterOp op) = 0;
};

// BitBlt on memory the program can reach directly.
class MemoryRaster : public RasterApi {
 public:
  void BitBlt(const PixelBitmap& target, PixelRect rect, const PixelBitmap* source,
              RasterOp op) override {
    if (op == RasterOp::Blackness) {
      ClearRect(target, rect);
    } else if (source != nullptr) {
      CopyRect(*source, target, rect);
    }
  }
};

}  // namespace velmorant
