/*
 * Turns argument text into dates and bounded integers, throwing UsageError for input that does not
 * fit. Both date parsers share one routine and differ only in the lengths they let through: 10, 16
 * or 19 characters. Text must match in full, so trailing characters are errors.
 */
#include "tool_args.h"

#include <charconv>

namespace velmorant::tool {
namespace {

// Checking each character first matters because from_chars alone would accept "-5" or stop early
// at "1x". On false, value is left unchanged.
bool ReadDigits(std::string_view text, size_t at, size_t count, int& value) {
  if (at + count > text.size()) return false;
  const char* first = text.data() + at;
  for (size_t i = 0; i < count; ++i) {
    if (first[i] < '0' || first[i] > '9') return false;
  }
  std::from_chars(first, first + count, value);
  return true;
}

LocalDateTime Parse(std::string_view text, bool allow_date_only, bool require_seconds) {
  const auto fail = [&]() -> LocalDateTime {
    throw UsageError("bad date '" + std::string(text) + "'");
  };
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  // The length test must precede text[4] and text[7], which are read without a bounds check.
  if (!ReadDigits(text, 0, 4, year) || text.size() < 10 || text[4] != '-' ||
      !ReadDigits(text, 5, 2, month) || text[7] != '-' || !ReadDigits(text, 8, 2, day)) {
    return fail();
  }
  if (text.size() == 10) {
    if (!allow_date_only) return fail();
  } else if (text.size() != 16 && text.size() != 19) {
    return fail();
  } else {
    if (text[10] != 'T' || !ReadDigits(text, 11, 2, hour) || text[13] != ':' ||
        !ReadDigits(text, 14, 2, minute)) {
      return fail();
    }
    if (text.size() == 19 && (text[16] != ':' || !ReadDigits(text, 17, 2, second))) return fail();
    if (text.size() == 16 && require_seconds) return fail();
  }
  // Digits alone allow impossible dates: 2023-02-29 gets this far and is rejected by ok().
  const std::chrono::year_month_day date{std::chrono::year(year),
                                         std::chrono::month(static_cast<unsigned>(month)),
                                         std::chrono::day(static_cast<unsigned>(day))};
  if (!date.ok() || hour > 23 || minute > 59 || second > 59) return fail();
  return LocalDateTime::FromParts(year, static_cast<unsigned>(month), static_cast<unsigned>(day),
                                  hour, minute, second);
}

}  // namespace

LocalDateTime ParseMoment(std::string_view text) { return Parse(text, true, false); }

LocalDateTime ParseDateTimeWithSeconds(std::string_view text) { return Parse(text, false, true); }

long ParseInteger(std::string_view text, long low, long high, std::string_view what) {
  long value = 0;
  // Overflow comes back as an error code, while "12x" parses as 12 and is caught because end stops
  // at the x.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < low ||
      value > high) {
    throw UsageError("bad " + std::string(what) + " '" + std::string(text) + "': expected " +
                     std::to_string(low) + ".." + std::to_string(high));
  }
  return value;
}

// Take does not check bounds, so Done has to be tested first. The next argument is returned as is,
// even if it begins with dashes.
std::string_view ArgCursor::TakeValue(std::string_view option) {
  if (Done()) throw UsageError("missing value after " + std::string(option));
  return Take();
}

}  // namespace velmorant::tool
