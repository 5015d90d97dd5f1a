/*
 * Converts one Gregorian date argument to a Solar Hijri date and writes it as year/month/day. The
 * flag is recognised only ahead of the date, and it picks which of two conversion functions runs.
 * Bad arguments throw UsageError before anything is written.
 */
#include <cstdio>
#include <ostream>

#include "calendar/solar_hijri.h"
#include "commands.h"
#include "tool_args.h"

namespace velmorant::tool {
namespace {

void Print(std::ostream& out, int year, int month, int day) {
  char text[32];
  std::snprintf(text, sizeof text, "%d/%02d/%02d\n", year, month, day);
  out << text;
}

}  // namespace

// solar [--extended] DATE
int RunSolar(std::span<const std::string_view> args, std::ostream& out) {
  ArgCursor cursor(args);
  bool extended = false;
  if (!cursor.Done() && cursor.Peek() == "--extended") {
    extended = true;
    cursor.Take();
  }
  if (cursor.Done()) throw UsageError("solar: missing DATE");
  const LocalDateTime moment = ParseMoment(cursor.Take());
  if (!cursor.Done()) throw UsageError("solar: unexpected argument '" + std::string(cursor.Peek()) + "'");

  if (extended) {
    const auto date = SolarHijriFromGregorian(moment.Date());
    if (!date) {
      out << "out of range\n";
      return kExitOutOfRange;
    }
    Print(out, date->year, date->month, date->day);
    return kExitOk;
  }
  uint16_t year = 0, month = 0, day = 0;
  GregorianToSolarHijri(moment, year, month, day);
  // Month 0 means there is no date to print; this still returns kExitOk, whereas the extended path
  // returns kExitOutOfRange.
  if (month == 0) {
    out << "none\n";
  } else {
    Print(out, year, month, day);
  }
  return kExitOk;
}

}  // namespace velmorant::tool
