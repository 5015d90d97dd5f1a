#include "calendar/solar_hijri.h"

#include <array>

namespace velmorant {
namespace {

using namespace std::chrono;

constexpr local_days kFirstDay{1925y / March / 21};  // 1 Farvardin 1304
constexpr local_days kLastDay{2028y / March / 19};   // 29 Esfand 1406

// Bit k marks Solar year 1300 + k as leap; bit 0 of each byte comes first.
constexpr std::array<uint8_t, 13> kSolarLeapYears = {0x10, 0x22, 0x22, 0x22, 0x22, 0x44, 0x44,
                                                     0x44, 0x44, 0x88, 0x88, 0x88, 0x88};

bool IsStoredLeapYear(int year) {
  const int k = year - 1300;
  return k >= 0 && k <= 103 && ((kSolarLeapYears[k / 8] >> (k % 8)) & 1) != 0;
}

// Months 1..6 have 31 days, 7..11 have 30; the thresholds are cumulative.
constexpr std::array<int, 11> kMonthThresholds = {31, 62, 93, 124, 155, 186, 216, 246, 276, 306,
                                                  336};

void SplitDayOfYear(int day_of_year, int& month, int& day) {
  month = 1;
  day = day_of_year;
  for (size_t i = 0; i < kMonthThresholds.size(); ++i) {
    if (day_of_year > kMonthThresholds[i]) {
      month = static_cast<int>(i) + 2;
      day = day_of_year - kMonthThresholds[i];
    }
  }
}

// 33-year rule: year y is leap when (25y + 11) mod 33 < 8. Going from y to
// y + 1 adds 25 to 25y + 11, which carries past a multiple of 33 exactly when
// the remainder was 8 or more; so the leap years in [a, b) are the years that
// did not carry: (b - a) - (F(b) - F(a)) with F(y) = floor((25y + 11) / 33).
constexpr int kEpochYear = 1304;
constexpr int64_t CarryCount(int64_t y) { return (25 * y + 11) / 33; }  // y > 0 here
constexpr int64_t DaysBeforeYear(int64_t y) {  // from 1 Farvardin 1304, may be negative
  const int64_t leaps = (y - kEpochYear) - (CarryCount(y) - CarryCount(kEpochYear));
  return 365 * (y - kEpochYear) + leaps;
}

constexpr int kFirstRuleYear = 1206;
constexpr int kLastRuleYear = 1498;

}  // namespace

void GregorianToSolarHijri(const LocalDateTime& moment, uint16_t& year, uint16_t& month,
                           uint16_t& day) {
  const local_days date = moment.Day();
  if (date < kFirstDay || date > kLastDay) return;

  int n = static_cast<int>((date - kFirstDay).count()) + 1;
  int y = 1304;
  for (;;) {
    const int length = IsStoredLeapYear(y) ? 366 : 365;
    if (n <= length) break;
    n -= length;
    ++y;
  }
  int m = 0;
  int d = 0;
  SplitDayOfYear(n, m, d);
  year = static_cast<uint16_t>(y);
  month = static_cast<uint16_t>(m);
  day = static_cast<uint16_t>(d);
}

std::optional<SolarDate> SolarHijriFromGregorian(year_month_day date) {
  // Dates far outside the span are turned away first, which keeps every year
  // below positive and the estimate small.
  if (!date.ok() || date.year() < 1800y || date.year() > 2200y) return std::nullopt;
  const int64_t offset = (local_days(date) - kFirstDay).count();
  // A year is 365.24... days long; the estimate is off by at most one.
  int64_t y = kEpochYear + (offset >= 0 ? offset * 33 / 12053 : -((-offset) * 33 / 12053) - 1);
  while (DaysBeforeYear(y) > offset) --y;
  while (DaysBeforeYear(y + 1) <= offset) ++y;
  if (y < kFirstRuleYear || y > kLastRuleYear) return std::nullopt;

  SolarDate result;
  result.year = static_cast<int>(y);
  SplitDayOfYear(static_cast<int>(offset - DaysBeforeYear(y)) + 1, result.month, result.day);
  return result;
}

std::optional<SolarDate> SolarDateFor(const LocalDateTime& moment) {
  uint16_t year = 0;
  uint16_t month = 0;
  uint16_t day = 0;
  GregorianToSolarHijri(moment, year, month, day);
  if (month != 0) return SolarDate{year, month, day};
  return SolarHijriFromGregorian(moment.Date());
}

}  // namespace velmorant
