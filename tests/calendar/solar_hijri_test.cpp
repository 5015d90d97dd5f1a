/*
 * Checks two conversions to the Solar Hijri calendar against fixed dates and against each other.
 * GregorianToSolarHijri answers only from 21 March 1925 to 19 March 2028, while
 * SolarHijriFromGregorian covers the years 1206 to 1498. SolarDateFor combines them, and its tests
 * sit on the day where one hands over to the other.
 */
#include "calendar/solar_hijri.h"

#include <gtest/gtest.h>

namespace velmorant {
namespace {

using namespace std::chrono;

struct Conversion {
  LocalDateTime moment;
  SolarDate expected;
};

// Turns the output parameters into an optional so both conversions can be compared directly.
// Months count from 1, so a month still 0 after the call means that the outputs were left
// untouched.
std::optional<SolarDate> TableConversion(const LocalDateTime& moment) {
  uint16_t year = 0, month = 0, day = 0;
  GregorianToSolarHijri(moment, year, month, day);
  if (month == 0) return std::nullopt;
  return SolarDate{year, month, day};
}

// The dates come mostly in pairs around a boundary: months 1 to 6 have 31 days, 7 to 11 have 30,
// and Esfand has 29, or 30 in a leap year such as 1403. The time of day must not shift the date,
// as the first two rows show.
TEST(GregorianToSolarHijri, ConvertsAcrossMonthYearAndLeapBoundaries) {
  const Conversion cases[] = {
      {LocalDateTime::FromParts(1925, 3, 21, 0, 0), {1304, 1, 1}},
      {LocalDateTime::FromParts(1925, 3, 21, 23, 59), {1304, 1, 1}},
      {LocalDateTime::FromParts(1925, 4, 20), {1304, 1, 31}},
      {LocalDateTime::FromParts(1925, 4, 21), {1304, 2, 1}},
      {LocalDateTime::FromParts(1925, 9, 22), {1304, 6, 31}},
      {LocalDateTime::FromParts(1925, 9, 23), {1304, 7, 1}},
      {LocalDateTime::FromParts(1926, 2, 19), {1304, 11, 30}},
      {LocalDateTime::FromParts(1926, 2, 20), {1304, 12, 1}},
      {LocalDateTime::FromParts(1926, 3, 21), {1304, 12, 30}},
      {LocalDateTime::FromParts(1926, 3, 22), {1305, 1, 1}},
      {LocalDateTime::FromParts(2020, 3, 19), {1398, 12, 29}},
      {LocalDateTime::FromParts(2020, 3, 20), {1399, 1, 1}},
      {LocalDateTime::FromParts(2021, 3, 20), {1399, 12, 30}},
      {LocalDateTime::FromParts(2021, 3, 21), {1400, 1, 1}},
      {LocalDateTime::FromParts(2024, 3, 20), {1403, 1, 1}},
      {LocalDateTime::FromParts(2024, 6, 4, 9, 5), {1403, 3, 15}},
      {LocalDateTime::FromParts(2025, 3, 20), {1403, 12, 30}},
      {LocalDateTime::FromParts(2025, 3, 21), {1404, 1, 1}},
      {LocalDateTime::FromParts(2000, 1, 1), {1378, 10, 11}},
      {LocalDateTime::FromParts(2028, 3, 19, 23, 59, 59, 999), {1406, 12, 29}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TableConversion(c.moment), c.expected)
        << c.moment.Year() << "-" << c.moment.Month() << "-" << c.moment.DayOfMonth();
  }
}

TEST(GregorianToSolarHijri, LeavesOutputsUntouchedOutsideItsWindow) {
  for (const auto moment : {LocalDateTime::FromParts(1925, 3, 20, 23, 59),
                            LocalDateTime::FromParts(2028, 3, 20, 0, 0),
                            LocalDateTime::FromParts(1600, 1, 1),
                            LocalDateTime::FromParts(2400, 12, 31)}) {
    // A non-zero start value reveals outputs that were cleared as well as ones that were computed.
    uint16_t year = 7, month = 7, day = 7;
    GregorianToSolarHijri(moment, year, month, day);
    EXPECT_EQ(year, 7);
    EXPECT_EQ(month, 7);
    EXPECT_EQ(day, 7);
  }
}

TEST(SolarHijriFromGregorian, AgreesWithTheTableOnEveryDayOfItsWindow) {
  int day_count = 0;
  for (local_days d{1925y / March / 21}; d <= local_days{2028y / March / 19}; d += days{1}) {
    const LocalDateTime moment(d, milliseconds(0));
    // Stops at the first mismatch, since one wrong year boundary could otherwise report hundreds
    // of days.
    ASSERT_EQ(SolarHijriFromGregorian(moment.Date()), TableConversion(moment))
        << moment.Year() << "-" << moment.Month() << "-" << moment.DayOfMonth();
    ++day_count;
  }
  // From 21 March 1925 to 21 March 2028 there are 103 * 365 + 26 leap days = 37621 days. The
  // window ends two days earlier but counts both of its ends, giving 37620.
  EXPECT_EQ(day_count, 37620);
}

// Takes the days just outside the table's window and the first and last days of the supported
// years, 1206/1/1 and 1498/12/30.
TEST(SolarHijriFromGregorian, ContinuesPastTheTable) {
  const std::pair<year_month_day, SolarDate> cases[] = {
      {1925y / March / 20, {1303, 12, 29}},
      {2028y / March / 20, {1407, 1, 1}},
      {2029y / March / 19, {1407, 12, 29}},
      {2029y / March / 20, {1408, 1, 1}},
      {2030y / March / 20, {1408, 12, 30}},
      {2032y / March / 20, {1411, 1, 1}},
      {1827y / March / 22, {1206, 1, 1}},
      {2120y / March / 20, {1498, 12, 30}},
  };
  for (const auto& [date, expected] : cases) {
    EXPECT_EQ(SolarHijriFromGregorian(date), expected) << static_cast<int>(date.year());
  }
}

TEST(SolarHijriFromGregorian, MarksTheLeapYearsAfter1403) {
  // A leap year is one whose Esfand reaches a 30th day.
  std::vector<int> leap_years;
  for (local_days d{2025y / January / 1}; d <= local_days{2042y / December / 31}; d += days{1}) {
    const auto date = SolarHijriFromGregorian(year_month_day{d});
    ASSERT_TRUE(date);
    if (date->month == 12 && date->day == 30) leap_years.push_back(date->year);
  }
  // The gap from 1403 to 1408 is five years, so a plain four-year cycle would fail here by picking
  // 1407.
  EXPECT_EQ(leap_years, (std::vector<int>{1403, 1408, 1412, 1416, 1420}));
}

TEST(SolarHijriFromGregorian, HasNoAnswerOutsideYears1206To1498) {
  EXPECT_FALSE(SolarHijriFromGregorian(1827y / March / 21));
  EXPECT_FALSE(SolarHijriFromGregorian(2120y / March / 21));
  EXPECT_FALSE(SolarHijriFromGregorian(1000y / January / 1));
  EXPECT_FALSE(SolarHijriFromGregorian(9999y / December / 31));
  // A year_month_day can hold a date that does not exist; it must give no answer instead of
  // rolling over into March.
  EXPECT_FALSE(SolarHijriFromGregorian(2024y / February / 30));
}

// 19 March 2028 is the table's last day and 20 March the first that needs the rule; the year 2200
// lies beyond both.
TEST(SolarDateFor, FallsBackToTheRuleOnlyPastTheTable) {
  EXPECT_EQ(SolarDateFor(LocalDateTime::FromParts(2028, 3, 19)), (SolarDate{1406, 12, 29}));
  EXPECT_EQ(SolarDateFor(LocalDateTime::FromParts(2028, 3, 20)), (SolarDate{1407, 1, 1}));
  EXPECT_FALSE(SolarDateFor(LocalDateTime::FromParts(2200, 1, 1)));
}

}  // namespace
}  // namespace velmorant
