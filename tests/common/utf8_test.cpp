/*
 * Checks conversion between UTF-8 and UTF-16, with valid text of one to four bytes per character
 * and with malformed input.
 */
#include "common/utf8.h"

#include <gtest/gtest.h>

namespace velmorant {
namespace {

TEST(Utf8, RoundTripsEveryPlane) {
  const std::u16string text = u"A\u00E9\u0698\u06F1\u20AC\U0001F550";
  const std::string utf8 = ToUtf8(text);
  EXPECT_EQ(utf8, "A\xC3\xA9\xDA\x98\xDB\xB1\xE2\x82\xAC\xF0\x9F\x95\x90");
  EXPECT_EQ(ToUtf16(utf8), text);
}

TEST(Utf8, ReplacesWhatCannotBeEncoded) {
  EXPECT_EQ(ToUtf8(std::u16string(1, char16_t(0xD800)) + u"x"), "\xEF\xBF\xBDx");
  EXPECT_EQ(ToUtf16("\xC0\xAF"), u"\uFFFD\uFFFD");    // overlong
  EXPECT_EQ(ToUtf16("a\xE2\x82"), u"a\uFFFD\uFFFD");  // cut short
  EXPECT_EQ(ToUtf16("\xED\xA0\x80"), u"\uFFFD\uFFFD\uFFFD");  // encoded surrogate
}

}  // namespace
}  // namespace velmorant
