#include <gtest/gtest.h>

#include "calendar/language.h"

namespace velmorant {
namespace {

constexpr auto kPersian = LanguageId::Persian;
constexpr auto kTajik = LanguageId::Tajik;
constexpr auto kEnglish = LanguageId::English;

// A lookalike letter (Arabic yeh for Farsi yeh, kaf for keheh) is the likeliest
// fault in these tables, and it is invisible on screen.
TEST(LanguageTables, PersianEntriesUseTheirExactLetters) {
  EXPECT_EQ(TableEntry(WeekdayNames, kPersian, 0),
            u"\u064A\u0643\u0634\u0646\u0628\u0647");  // Sunday: Arabic yeh and kaf
  EXPECT_EQ(TableEntry(SolarMonthNames, kPersian, 0), u"\u0641\u0631\u0648\u0631\u062F\u064A\u0646");
  EXPECT_EQ(TableEntry(SolarMonthNames, kPersian, 3), u"\u062A\u064A\u0631");
  EXPECT_EQ(TableEntry(SolarMonthNames, kPersian, 9), u"\u062F\u06CC");  // Dey: Farsi yeh
  EXPECT_EQ(TableEntry(GregorianMonthNames, kPersian, 6),
            u"\u0698\u0648\u0626\u06CC\u0647");  // July: yeh with hamza, then Farsi yeh
  EXPECT_EQ(TableEntry(GregorianMonthNames, kPersian, 9),
            u"\u0627\u06A9\u062A\u0628\u0631");  // October: keheh
  EXPECT_EQ(TableEntry(AmPmWords, kPersian, 0), u"\u0646\u06CC\u0645\u0631\u0648\u0632");
  EXPECT_EQ(MenuCaptionText(kPersian, MenuCaption::Show), u"\u0646\u0645\u0627\u06CC\u0634");
}

TEST(LanguageTables, ArabicYehAppearsOnlyWhereIntended) {
  // Only Sunday and four Solar month names carry U+064A; nothing else may.
  int with_arabic_yeh = 0;
  const auto count = [&](const auto& table) {
    for (std::u16string_view entry : table) {
      if (entry.find(u'\u064A') != std::u16string_view::npos) ++with_arabic_yeh;
    }
  };
  count(MenuCaptions);
  count(AmPmWords);
  count(WeekdayNames);
  count(GregorianMonthNames);
  count(SolarMonthNames);
  EXPECT_EQ(with_arabic_yeh, 5);
}

TEST(LanguageTables, TajikAndEnglishEntries) {
  EXPECT_EQ(TableEntry(AmPmWords, kTajik, 0), u"A.M.");
  EXPECT_EQ(TableEntry(AmPmWords, kTajik, 1), u"\u041F.\u041C.");  // Cyrillic Pe, Em
  EXPECT_EQ(TableEntry(AmPmWords, kEnglish, 1), u"P.M.");
  EXPECT_EQ(TableEntry(WeekdayNames, kTajik, 4), u"\u041F\u0430\u043D\u04B7\u0448\u0430\u043D\u0431\u0435");
  EXPECT_EQ(TableEntry(GregorianMonthNames, kTajik, 8), u"Сентябр");
  EXPECT_EQ(TableEntry(GregorianMonthNames, kTajik, 9), u"Октябрь");
  EXPECT_EQ(MenuCaptionText(kTajik, MenuCaption::Exit), u"\u0420\u0443\u0445\u0441\u0430\u0442\u04E3");
  EXPECT_EQ(MenuCaptionText(kEnglish, MenuCaption::Face), u"Face ...");
  EXPECT_EQ(MenuCaptionText(kPersian, MenuCaption::Face), u"\u0631\u062E\u0633\u0627\u0631 ...");
  EXPECT_EQ(TableEntry(SolarMonthNames, kEnglish, 11), u"Esfand");
}

TEST(ToPersianDigits, ReplacesOnlyAsciiDigits) {
  EXPECT_EQ(ToPersianDigits(u" 09 / 1403:x"), u" \u06F0\u06F9 / \u06F1\u06F4\u06F0\u06F3:x");
  EXPECT_EQ(ToPersianDigits(u""), u"");
  EXPECT_EQ(ToPersianDigits(u"\u06F5abc"), u"\u06F5abc");
}

}  // namespace
}  // namespace velmorant
