/*
 * Runs the same BitBlt checks against both drawing APIs through a typed fixture. A rectangle is
 * given as left, top, width and height and is cut to the bitmap, and a copy reads the source at
 * the target's own coordinates.
 */
#include <gtest/gtest.h>

#include "platform/cairo/cairo_bitmap.h"
#include "platform/cairo/cairo_direct2d.h"
#include "platform/cairo/cairo_gdiplus.h"
#include "platform/pixel_probe.h"

namespace velmorant {
namespace {

template <typename Api>
class CairoRasterTest : public ::testing::Test {
 protected:
  Api api_;
  CairoBitmap source_{100};
  CairoBitmap target_{100};
  PixelBitmap source_view_ = source_.View();
  PixelBitmap target_view_ = target_.View();
};

using CairoApis = ::testing::Types<CairoGdiPlus, CairoDirect2D>;
TYPED_TEST_SUITE(CairoRasterTest, CairoApis);

TYPED_TEST(CairoRasterTest, BlacknessClearsTheRectangleClippedToTheBitmap) {
  // The base class depends on the type parameter, so its members are found only through this.
  const PixelBitmap& target = this->target_view_;
  FillAll(target, 0xFFFFFFFF);
  // Columns -5 to 14 and rows 90 to 109 are cut to 0 to 14 and 90 to 99.
  this->api_.BitBlt(target, {-5, 90, 20, 20}, nullptr, RasterOp::Blackness);

  EXPECT_EQ(target.At(0, 90), 0u);
  EXPECT_EQ(target.At(14, 99), 0u);
  EXPECT_EQ(target.At(15, 95), 0xFFFFFFFFu);
  EXPECT_EQ(target.At(5, 89), 0xFFFFFFFFu);
}

TYPED_TEST(CairoRasterTest, SrcCopyCopiesTheRectangleToTheSamePlace) {
  const PixelBitmap& source = this->source_view_;
  const PixelBitmap& target = this->target_view_;
  for (int32_t y = 0; y < 100; ++y) {
    // Row and column are written into the colour, so a shifted copy cannot match.
    for (int32_t x = 0; x < 100; ++x) source.Row(y)[x] = 0xFF000000u | (y << 8) | x;
  }
  // Cut to columns 95 to 99 and rows 0 to 6.
  this->api_.BitBlt(target, {95, -3, 10, 10}, &source, RasterOp::SrcCopy);

  EXPECT_EQ(target.At(95, 0), source.At(95, 0));
  EXPECT_EQ(target.At(99, 6), source.At(99, 6));
  EXPECT_EQ(target.At(94, 3), 0u);
  EXPECT_EQ(target.At(97, 7), 0u);
}

}  // namespace
}  // namespace velmorant
