#include "calendar/time_hint.h"

#include "calendar/solar_hijri.h"

namespace velmorant {
namespace {

std::u16string Decimal(long long value) {
  const std::string ascii = std::to_string(value);
  return std::u16string(ascii.begin(), ascii.end());
}

// Day and month numbers are right-aligned: three columns below 10, two above.
void AppendDateNumber(std::u16string& out, int value) {
  if (value < 10) out += u"  ";
  out += Decimal(value);
}

std::u16string DateLine(int day, int month, int year, bool persian) {
  std::u16string line = u" ";
  AppendDateNumber(line, day);
  line += u" / ";
  AppendDateNumber(line, month);
  line += u" / ";
  line += Decimal(year);
  line += u" ";
  return persian ? ToPersianDigits(line) : line;
}

}  // namespace

std::u16string BuildTimeHint(const Clock& clock, LanguageId language) {
  const LocalDateTime now = clock.Now();
  const bool persian = language == LanguageId::Persian;

  // Twelve-hour time: midnight and noon both show 12; the day-half word
  // follows the hour as it was before the conversion.
  const int hour = now.Hour();
  const int minute = now.Minute();
  int twelve_hour = hour % 12;
  if (twelve_hour == 0) twelve_hour = 12;
  std::u16string time_part;
  if (twelve_hour < 10) time_part += u" ";
  time_part += Decimal(twelve_hour);
  time_part += u" : ";
  if (minute < 10) time_part += u"0";
  time_part += Decimal(minute);
  time_part += u"   ";
  if (persian) time_part = ToPersianDigits(time_part);
  time_part += TableEntry(AmPmWords, language, hour / 12);

  // Eight lines; names and the time stand between single spaces, the weekday
  // has two after it. Without a Solar date lines 4 and 5 stay empty.
  const auto padded = [](std::u16string_view text, std::u16string_view after = u" ") {
    std::u16string out = u" ";
    out += text;
    out += after;
    return out;
  };
  std::u16string lines[8];
  lines[0] = padded(TableEntry(WeekdayNames, language, static_cast<int>(now.Weekday()) - 1), u"  ");
  lines[1] = padded(time_part);
  if (const auto solar = SolarDateFor(now)) {
    lines[3] = padded(TableEntry(SolarMonthNames, language, solar->month - 1));
    lines[4] = DateLine(solar->day, solar->month, solar->year, persian);
  }
  lines[6] = padded(TableEntry(GregorianMonthNames, language, static_cast<int>(now.Month()) - 1));
  lines[7] = DateLine(static_cast<int>(now.DayOfMonth()), static_cast<int>(now.Month()),
                      now.Year(), persian);

  std::u16string hint = lines[0];
  for (size_t i = 1; i < std::size(lines); ++i) {
    hint += u"\r\n";
    hint += lines[i];
  }
  return hint;
}

}  // namespace velmorant
