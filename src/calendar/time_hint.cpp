#include "calendar/time_hint.h"

#include "calendar/solar_hijri.h"

namespace velmorant {
namespace {

std::u16string Decimal(long long value) {
  const std::string ascii = std::to_string(value);
  return std::u16string(ascii.begin(), ascii.end());
}

// Day and month numbers are right-aligned: three columns below 10, two above.
std::u16string DateNumber(int value) {
  return (value < 10 ? u"  " : u"") + Decimal(value);
}

std::u16string DateLine(int day, int month, int year, bool persian) {
  std::u16string line = u" " + DateNumber(day) + u" / " + DateNumber(month) + u" / " +
                        Decimal(year) + u" ";
  return persian ? ToPersianDigits(line) : line;
}

}  // namespace

std::u16string BuildTimeHint(const Clock& clock, LanguageId language) {
  const LocalDateTime now = clock.Now();
  const bool persian = language == LanguageId::Persian;

  const int hour = now.Hour();
  const int minute = now.Minute();
  std::u16string minute_part = (minute < 10 ? u"0" : u"") + Decimal(minute) + u"   ";
  int twelve_hour = hour % 12;
  if (twelve_hour == 0) twelve_hour = 12;
  std::u16string time_part = (twelve_hour < 10 ? u" " : u"") + Decimal(twelve_hour) + u" : " +
                             minute_part;
  if (persian) time_part = ToPersianDigits(time_part);
  time_part += TableEntry(AmPmWords, language, hour / 12);

  // Without a Solar date the two Solar lines stay empty; the rest of the hint
  // keeps its shape.
  std::u16string solar_name;
  std::u16string solar_date;
  if (const auto solar = SolarDateFor(now)) {
    solar_name = u" " + std::u16string(TableEntry(SolarMonthNames, language, solar->month - 1)) +
                 u" ";
    solar_date = DateLine(solar->day, solar->month, solar->year, persian);
  }

  const std::u16string crlf = u"\r\n";
  std::u16string hint;
  hint += u" " + std::u16string(TableEntry(WeekdayNames, language,
                                           static_cast<int>(now.Weekday()) - 1)) + u"  " + crlf;
  hint += u" " + time_part + u" " + crlf;
  hint += crlf;
  hint += solar_name + crlf;
  hint += solar_date + crlf;
  hint += crlf;
  hint += u" " +
          std::u16string(TableEntry(GregorianMonthNames, language,
                                    static_cast<int>(now.Month()) - 1)) +
          u" " + crlf;
  hint += DateLine(static_cast<int>(now.DayOfMonth()), static_cast<int>(now.Month()), now.Year(),
                   persian);
  return hint;
}

}  // namespace velmorant
