#include "platform/win32/win32_raster.h"

#include "platform/win32/win32_bitmaps.h"

namespace velmorant {

void GdiBitBlt(const PixelBitmap& target, PixelRect rect, const PixelBitmap* source, RasterOp op) {
  rect = target.Clip(rect);
  if (rect.width <= 0 || rect.height <= 0) return;
  HDC target_dc = DcOf(target);
  HDC source_dc = source != nullptr ? DcOf(*source) : nullptr;
  if (op == RasterOp::Blackness) {
    if (target_dc == nullptr) return ClearRect(target, rect);
    ::BitBlt(target_dc, rect.left, rect.top, rect.width, rect.height, nullptr, 0, 0, BLACKNESS);
  } else if (source != nullptr) {
    if (target_dc == nullptr || source_dc == nullptr) return CopyRect(*source, target, rect);
    ::BitBlt(target_dc, rect.left, rect.top, rect.width, rect.height, source_dc, rect.left,
             rect.top, SRCCOPY);
  }
  // The core reads the bits next; GDI may still hold the operation in its batch.
  ::GdiFlush();
}

}  // namespace velmorant
