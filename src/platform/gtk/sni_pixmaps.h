#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib.h>

#include <cstdint>
#include <vector>

namespace velmorant {

// One image as StatusNotifierItem carries it: ARGB32 with each pixel's bytes
// in network order (alpha, red, green, blue), straight alpha, rows packed.
struct SniPixmap {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> argb;
};

// `pixels` is 8-bit RGB or RGBA with straight alpha, as a GdkPixbuf holds it;
// three channels make every pixel opaque. Anything else gives an empty pixmap.
SniPixmap ToSniPixmap(const uint8_t* pixels, int32_t width, int32_t height, int32_t stride,
                      int32_t channels);
SniPixmap ToSniPixmap(const GdkPixbuf* pixbuf);

// The a(iiay) value of IconPixmap and of the tooltip's pixmaps (floating).
GVariant* PixmapsVariant(const std::vector<SniPixmap>& pixmaps);

}  // namespace velmorant
