#pragma once

#include "render/raster_api.h"

namespace velmorant {

// BitBlt through GDI on the bitmaps' DCs. Bitmaps that are not DIB sections
// of this program are reached in memory instead.
void GdiBitBlt(const PixelBitmap& target, PixelRect rect, const PixelBitmap* source, RasterOp op);

}  // namespace velmorant
