/*
 * Repacks 8-bit RGB or RGBA rows into alpha-first bytes and wraps such images in a D-Bus array; a
 * rejected image comes out empty, and the array then leaves it out.
 */
#include "platform/gtk/sni_pixmaps.h"

#include <cstddef>

namespace velmorant {

SniPixmap ToSniPixmap(const uint8_t* pixels, int32_t width, int32_t height, int32_t stride,
                      int32_t channels) {
  if (pixels == nullptr || width <= 0 || height <= 0 || (channels != 3 && channels != 4) ||
      stride < width * channels) {
    return {};
  }
  SniPixmap pixmap{width, height, {}};
  pixmap.argb.reserve(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  for (int32_t y = 0; y < height; ++y) {
    // Rows start `stride` bytes apart, padding included: 3 RGB pixels with a stride of 12 put row
    // 1 at byte 12, not 9.
    const uint8_t* p = pixels + static_cast<ptrdiff_t>(y) * stride;
    for (int32_t x = 0; x < width; ++x, p += channels) {
      pixmap.argb.push_back(channels == 4 ? p[3] : 0xff);
      pixmap.argb.push_back(p[0]);
      pixmap.argb.push_back(p[1]);
      pixmap.argb.push_back(p[2]);
    }
  }
  return pixmap;
}

SniPixmap ToSniPixmap(const GdkPixbuf* pixbuf) {
  if (pixbuf == nullptr || gdk_pixbuf_get_bits_per_sample(pixbuf) != 8) return {};
  return ToSniPixmap(gdk_pixbuf_read_pixels(pixbuf), gdk_pixbuf_get_width(pixbuf),
                     gdk_pixbuf_get_height(pixbuf), gdk_pixbuf_get_rowstride(pixbuf),
                     gdk_pixbuf_get_n_channels(pixbuf));
}

GVariant* PixmapsVariant(const std::vector<SniPixmap>& pixmaps) {
  GVariantBuilder builder;
  // The full type is given here because the builder could not infer it when no entry is added.
  g_variant_builder_init(&builder, G_VARIANT_TYPE("a(iiay)"));
  for (const SniPixmap& pixmap : pixmaps) {
    if (pixmap.argb.empty()) continue;
    // The byte array copies `argb`, so the value may outlive the pixmaps; `@ay` takes over its
    // floating reference.
    g_variant_builder_add(
        &builder, "(ii@ay)", pixmap.width, pixmap.height,
        g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, pixmap.argb.data(), pixmap.argb.size(), 1));
  }
  return g_variant_builder_end(&builder);
}

}  // namespace velmorant
