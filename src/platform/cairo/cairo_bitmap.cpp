/*
 * Allocates square cairo surfaces, lends their memory out as PixelBitmap views and writes the
 * corner of such a view to a PNG file.
 */
#include "platform/cairo/cairo_bitmap.h"

namespace velmorant {

CairoBitmap::CairoBitmap(int32_t side)
    : surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, side, side)) {}

PixelBitmap CairoBitmap::View() const {
  cairo_surface_t* surface = surface_.get();
  // cairo reports a failed allocation through a surface in an error state, not a null pointer;
  // null is left for a moved-from object.
  if (surface == nullptr || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) return {};
  return PixelBitmap(cairo_image_surface_get_data(surface), cairo_image_surface_get_width(surface),
                     cairo_image_surface_get_stride(surface), surface);
}

bool WritePng(const PixelBitmap& bitmap, int32_t side, const std::string& path) {
  if (bitmap.Empty() || side <= 0 || side > bitmap.Side()) return false;
  const CairoSurfacePtr surface = WrapPixels(bitmap.Pixels(), side, side, bitmap.Stride());
  return surface != nullptr &&
         cairo_surface_write_to_png(surface.get(), path.c_str()) == CAIRO_STATUS_SUCCESS;
}

}  // namespace velmorant
