#pragma once

#include <cairo.h>

#include <cstdint>
#include <memory>

namespace velmorant {

struct CairoSurfaceDeleter {
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct CairoContextDeleter {
  void operator()(cairo_t* context) const { cairo_destroy(context); }
};

using CairoSurfacePtr = std::unique_ptr<cairo_surface_t, CairoSurfaceDeleter>;
using CairoContextPtr = std::unique_ptr<cairo_t, CairoContextDeleter>;

// An ARGB32 surface over memory the caller owns and keeps alive; null when
// cairo refuses the geometry (for instance a stride it cannot address).
inline CairoSurfacePtr WrapPixels(uint8_t* pixels, int32_t width, int32_t height, int32_t stride) {
  CairoSurfacePtr surface(
      cairo_image_surface_create_for_data(pixels, CAIRO_FORMAT_ARGB32, width, height, stride));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
  return surface;
}

}  // namespace velmorant
