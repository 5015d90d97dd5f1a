/*
 * Checks the pixel store that Cairo draws into and the writer that saves a square of it as a PNG.
 * The tests reach the pixels through a PixelBitmap view, whose words hold premultiplied colour
 * with alpha in the top byte, and read the saved file back with Cairo. The fixture uses one path
 * for each process and removes the file after each test.
 */
#include "platform/cairo/cairo_bitmap.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/cairo/cairo_handles.h"
#include "platform/pixel_probe.h"

namespace velmorant {
namespace {

TEST(CairoBitmap, StartsFullyTransparent) {
  const CairoBitmap bitmap(37);
  const PixelBitmap view = bitmap.View();
  ASSERT_EQ(view.Side(), 37);
  // The stride counts bytes, four to a pixel, and may include padding, so only its lower bound is
  // fixed.
  ASSERT_GE(view.Stride(), 37 * 4);
  EXPECT_EQ(CountDrawn(view), 0);
  EXPECT_EQ(view.At(36, 36), 0u);
}

class CairoWritePngTest : public ::testing::Test {
 protected:
  // Removing a file that was never written is no error, so tests whose write is refused end
  // cleanly too.
  void TearDown() override { std::filesystem::remove(path_); }

  // Per process: the clang build's tests run beside the default build's.
  const std::string path_ =
      ::testing::TempDir() + "cairo_bitmap_test-" + std::to_string(getpid()) + ".png";
};

TEST_F(CairoWritePngTest, WritesTheSquareWithStraightAlpha) {
  const CairoBitmap bitmap(8);
  const PixelBitmap view = bitmap.View();
  view.Row(0)[0] = 0xFF102030;
  view.Row(0)[1] = 0x80402010;  // half transparent, premultiplied
  // Side 5 saves only the top left corner of the 8 pixel bitmap.
  ASSERT_TRUE(WritePng(view, 5, path_));

  // Reading premultiplies again, so colour written without un-premultiplying
  // would come back at half strength.
  const CairoSurfacePtr read(cairo_image_surface_create_from_png(path_.c_str()));
  ASSERT_EQ(cairo_surface_status(read.get()), CAIRO_STATUS_SUCCESS);
  EXPECT_EQ(cairo_image_surface_get_width(read.get()), 5);
  EXPECT_EQ(cairo_image_surface_get_height(read.get()), 5);
  const PixelBitmap back(cairo_image_surface_get_data(read.get()), 5,
                         cairo_image_surface_get_stride(read.get()));
  EXPECT_EQ(back.At(0, 0), 0xFF102030u);
  EXPECT_EQ(Alpha(back, 1, 0), 0x80);
  // The file holds about 0x40 * 255 / 128, or 0x80; premultiplying again may round by one.
  EXPECT_NEAR(Red(back, 1, 0), 0x40, 1);
  EXPECT_NEAR(Green(back, 1, 0), 0x20, 1);
  EXPECT_NEAR(Blue(back, 1, 0), 0x10, 1);
  EXPECT_EQ(back.At(2, 0), 0u);
}

TEST_F(CairoWritePngTest, RefusesASquareLargerThanTheBitmapOrAnUnwritablePath) {
  const CairoBitmap bitmap(8);
  EXPECT_FALSE(WritePng(bitmap.View(), 9, path_));
  EXPECT_FALSE(WritePng(bitmap.View(), 8, ::testing::TempDir() + "no/such/folder/x.png"));
}

}  // namespace
}  // namespace velmorant
