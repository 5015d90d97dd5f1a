/*
 * Compares the hint text with exact expected strings for chosen moments and languages. Most tests
 * split it at CR LF and rely on a fixed layout of eight lines: weekday, time, blank, solar month,
 * solar date, blank, Gregorian month, Gregorian date.
 */
#include "calendar/time_hint.h"

#include <gtest/gtest.h>

#include "common/text_lines.h"

namespace velmorant {
namespace {

// The clock is pinned to the given moment, so results do not depend on when the tests run.
std::u16string HintAt(LanguageId language, LocalDateTime moment) {
  return BuildTimeHint(FixedClock(moment), language);
}

// Hour, minute, day and month all have one digit, which brings out the padding: the minute gets a
// zero, the hour one extra space, and a day or month two extra spaces.
const auto kJune4th0905 = LocalDateTime::FromParts(2024, 6, 4, 9, 5);

TEST(BuildTimeHint, WorkedExampleInEachLanguage) {
  const std::pair<LanguageId, std::u16string_view> cases[] = {
      {LanguageId::English,
       u" Tuesday  \r\n  9 : 05   A.M. \r\n\r\n Khordad \r\n 15 /   3 / 1403 \r\n\r\n"
       u" June \r\n   4 /   6 / 2024 "},
      {LanguageId::Persian,
       u" سه شنبه  \r\n  ۹ : ۰۵   نیمروز \r\n\r\n خرداد \r\n ۱۵ /   ۳ / ۱۴۰۳ \r\n\r\n"
       u" ژوین \r\n   ۴ /   ۶ / ۲۰۲۴ "},
  };
  for (const auto& [language, hint] : cases) {
    EXPECT_EQ(HintAt(language, kJune4th0905), hint) << static_cast<int>(language);
  }
}

// The mixed case for date padding: solar day 1 is padded while month 10 is not, and both 21 and 12
// fill their places in the Gregorian line.
TEST(BuildTimeHint, December21st2024InEnglish) {
  const auto lines =
      SplitCrLf(HintAt(LanguageId::English, LocalDateTime::FromParts(2024, 12, 21, 18, 0)));
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[0], u" Saturday  ");
  EXPECT_EQ(lines[3], u" Dey ");
  EXPECT_EQ(lines[4], u"   1 / 10 / 1403 ");
  EXPECT_EQ(lines[6], u" December ");
  EXPECT_EQ(lines[7], u" 21 / 12 / 2024 ");
}

// Hours 0 and 12 both show as 12, with the morning and afternoon word telling them apart, and 13
// becomes 1.
TEST(BuildTimeHint, TimeLineAroundTheClock) {
  struct Case {
    LanguageId language;
    int hour, minute;
    std::u16string_view line;
  };
  const Case cases[] = {
      {LanguageId::English, 0, 30, u" 12 : 30   A.M. "},
      {LanguageId::English, 12, 0, u" 12 : 00   P.M. "},
      {LanguageId::English, 23, 59, u" 11 : 59   P.M. "},
      {LanguageId::English, 10, 5, u" 10 : 05   A.M. "},
      {LanguageId::English, 1, 7, u"  1 : 07   A.M. "},
      {LanguageId::English, 13, 10, u"  1 : 10   P.M. "},
      {LanguageId::Tajik, 0, 30, u" 12 : 30   A.M. "},
      {LanguageId::Tajik, 12, 0, u" 12 : 00   \u041F.\u041C. "},
      {LanguageId::Persian, 23, 59, u" ۱۱ : ۵۹   پسین "},
  };
  for (const auto& c : cases) {
    const auto lines =
        SplitCrLf(HintAt(c.language, LocalDateTime::FromParts(2024, 6, 4, c.hour, c.minute)));
    EXPECT_EQ(lines.at(1), c.line) << c.hour << ":" << c.minute;
  }
}

TEST(BuildTimeHint, ShapeAndDigitsHoldForEveryLanguage) {
  for (const auto language : {LanguageId::Persian, LanguageId::Tajik, LanguageId::English}) {
    const auto hint = HintAt(language, LocalDateTime::FromParts(2019, 11, 30, 17, 48));
    EXPECT_EQ(SplitCrLf(hint).size(), 8u);
    // The text ends in a space, so no line break follows the last line.
    EXPECT_EQ(hint.back(), u' ');
    for (char16_t c : hint) {
      const bool ascii_digit = c >= u'0' && c <= u'9';
      const bool persian_digit = c >= 0x06F0 && c <= 0x06F9;
      if (language == LanguageId::Persian) {
        EXPECT_FALSE(ascii_digit);
      } else {
        EXPECT_FALSE(persian_digit);
      }
    }
  }
}

// This is the first day past the table, so the solar lines depend on the rule taking over.
TEST(BuildTimeHint, KeepsTheSolarDateBeyondTheStoredLeapYears) {
  const auto lines =
      SplitCrLf(HintAt(LanguageId::English, LocalDateTime::FromParts(2028, 3, 20, 8, 0)));
  EXPECT_EQ(lines.at(3), u" Farvardin ");
  EXPECT_EQ(lines.at(4), u"   1 /   1 / 1407 ");
}

// The two solar lines stay in place but empty, which keeps the Gregorian lines at positions 6 and
// 7.
TEST(BuildTimeHint, LeavesTheSolarLinesEmptyWhereNoCalendarAnswers) {
  const auto lines =
      SplitCrLf(HintAt(LanguageId::English, LocalDateTime::FromParts(2200, 1, 1, 8, 0)));
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[3], u"");
  EXPECT_EQ(lines[4], u"");
  EXPECT_EQ(lines[6], u" January ");
  EXPECT_EQ(lines[7], u"   1 /   1 / 2200 ");
}

}  // namespace
}  // namespace velmorant
