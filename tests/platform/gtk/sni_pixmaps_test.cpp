// The tray item's pixmaps are ARGB32 with each pixel's bytes in network
// order, whatever the byte order of the machine, and the tooltip comes from
// the hint's lines.
#include "platform/gtk/sni_pixmaps.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/gtk/sni_dbus_handles.h"
#include "platform/gtk/sni_tray_icon.h"

namespace velmorant {
namespace {

// The arguments after the data are width, height, stride and channels. Alpha moves from last to
// first, so 11 22 33 80 becomes 80 11 22 33. Each row uses 2 * 4 = 8 of its 12 bytes, and the
// result is 16 bytes with no gap. Colours are not scaled by alpha: AA BB CC stays although its
// alpha is 0.
TEST(SniPixmap, RgbaBecomesAlphaRedGreenBlueInThatByteOrder) {
  // Two pixels in a row padded to 12 bytes; the padding must not leak in.
  const std::vector<uint8_t> rgba = {0x11, 0x22, 0x33, 0x80, 0xAA, 0xBB, 0xCC, 0x00,
                                     0xEE, 0xEE, 0xEE, 0xEE,  // padding
                                     0x01, 0x02, 0x03, 0xFF, 0x04, 0x05, 0x06, 0x07};
  const SniPixmap pixmap = ToSniPixmap(rgba.data(), 2, 2, 12, 4);
  EXPECT_EQ(pixmap.width, 2);
  EXPECT_EQ(pixmap.height, 2);
  EXPECT_EQ(pixmap.argb, (std::vector<uint8_t>{0x80, 0x11, 0x22, 0x33, 0x00, 0xAA, 0xBB, 0xCC, 0xFF,
                                               0x01, 0x02, 0x03, 0x07, 0x04, 0x05, 0x06}));
}

TEST(SniPixmap, RgbIsOpaque) {
  const std::vector<uint8_t> rgb = {0x10, 0x20, 0x30};
  EXPECT_EQ(ToSniPixmap(rgb.data(), 1, 1, 3, 3).argb,
            (std::vector<uint8_t>{0xFF, 0x10, 0x20, 0x30}));
}

// Each case breaks one condition: no data, no width, two channels, or a stride of 7 where two
// pixels of four bytes need 8. An empty argb is the sign of failure.
TEST(SniPixmap, UnreadablePixelsGiveNoPixmap) {
  const std::vector<uint8_t> pixels(64);
  struct Case {
    const uint8_t* data;
    int32_t width, height, stride, channels;
  };
  for (const Case& bad : {Case{nullptr, 2, 2, 8, 4}, Case{pixels.data(), 0, 2, 8, 4},
                          Case{pixels.data(), 2, 2, 8, 2}, Case{pixels.data(), 2, 2, 7, 4}}) {
    EXPECT_TRUE(ToSniPixmap(bad.data, bad.width, bad.height, bad.stride, bad.channels).argb.empty())
        << bad.width << "x" << bad.height << " stride " << bad.stride << " channels "
        << bad.channels;
  }
  EXPECT_TRUE(ToSniPixmap(nullptr).argb.empty());
}

TEST(SniPixmap, VariantListsEachPixmapWithItsSizeAndSkipsEmptyOnes) {
  const std::vector<uint8_t> rgba(4 * 4 * 4, 0x7F);
  // The empty pixmap stands in the middle so that the 4x4 one moves up to index 1 when it is
  // skipped.
  const std::vector<SniPixmap> pixmaps = {ToSniPixmap(rgba.data(), 2, 2, 8, 4), SniPixmap{},
                                          ToSniPixmap(rgba.data(), 4, 4, 16, 4)};
  const VariantPtr variant = AdoptVariant(PixmapsVariant(pixmaps));
  ASSERT_TRUE(g_variant_is_of_type(variant.get(), G_VARIANT_TYPE("a(iiay)")));
  ASSERT_EQ(g_variant_n_children(variant.get()), 2u);
  const VariantPtr second(g_variant_get_child_value(variant.get(), 1));
  gint32 width = 0, height = 0;
  GVariant* bytes = nullptr;
  // "@ay" hands over the byte array as a variant with a reference of its own, which bytes_held
  // then releases.
  g_variant_get(second.get(), "(ii@ay)", &width, &height, &bytes);
  const VariantPtr bytes_held(bytes);
  EXPECT_EQ(width, 4);
  EXPECT_EQ(height, 4);
  // 4 * 4 pixels of 4 bytes.
  EXPECT_EQ(g_variant_n_children(bytes), 64u);
}

// Only the title is trimmed, of spaces at both ends. The text is everything after the first line
// break, unchanged: leading spaces, blank lines and the final break stay. Without a break the text
// is empty, and a first line of spaces gives an empty title.
TEST(SniToolTip, FirstLineIsTheTitleWithoutPaddingAndTheRestTheText) {
  struct Case {
    const char* hint;
    const char* title;
    const char* text;
  };
  for (const Case& c :
       {Case{" Tuesday  \n  9 : 05   A.M. \n\n June \n", "Tuesday", "  9 : 05   A.M. \n\n June \n"},
        Case{"Tuesday", "Tuesday", ""}, Case{"   \nrest", "", "rest"}, Case{"", "", ""}}) {
    const SniToolTip tooltip = ToolTipFromHint(c.hint);
    EXPECT_EQ(tooltip.title, c.title) << c.hint;
    EXPECT_EQ(tooltip.text, c.text) << c.hint;
  }
}

}  // namespace
}  // namespace velmorant
