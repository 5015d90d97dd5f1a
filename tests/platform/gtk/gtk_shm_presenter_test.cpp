#include "platform/gtk/gtk_shm_presenter.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "platform/cairo/cairo_handles.h"

namespace velmorant {
namespace {

// A tick put through shared memory must show the pixels a repaint through
// cairo shows, or the hand would leave a faint trail on a faded clock.
TEST(ShmPresenter, FadeMatchesCairosPaintWithAlpha) {
  const std::array<uint32_t, 6> pixels{0xFFFFFFFF, 0x80402010, 0x01010101,
                                       0xC8A0B0C0, 0x7F7F0000, 0x00000000};
  for (const uint32_t alpha : {0u, 1u, 77u, 128u, 200u, 254u}) {
    std::array<uint32_t, pixels.size()> source = pixels;
    std::array<uint32_t, pixels.size()> painted{};
    const auto stride = static_cast<int32_t>(pixels.size() * sizeof(uint32_t));
    const CairoSurfacePtr from =
        WrapPixels(reinterpret_cast<uint8_t*>(source.data()), pixels.size(), 1, stride);
    const CairoSurfacePtr to =
        WrapPixels(reinterpret_cast<uint8_t*>(painted.data()), pixels.size(), 1, stride);
    const CairoContextPtr cr(cairo_create(to.get()));
    cairo_set_source_surface(cr.get(), from.get(), 0, 0);
    cairo_paint_with_alpha(cr.get(), alpha / 255.0);
    cairo_surface_flush(to.get());
    for (size_t i = 0; i < pixels.size(); ++i) {
      EXPECT_EQ(FadePixel(pixels[i], alpha), painted[i])
          << std::hex << "pixel " << pixels[i] << " alpha " << std::dec << alpha;
    }
  }
}

}  // namespace
}  // namespace velmorant
