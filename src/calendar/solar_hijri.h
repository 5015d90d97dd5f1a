#pragma once

#include <cstdint>
#include <optional>

#include "common/local_date_time.h"

namespace velmorant {

struct SolarDate {
  int year = 0;
  int month = 0;  // 1 = Farvardin .. 12 = Esfand
  int day = 0;
  friend bool operator==(const SolarDate&, const SolarDate&) = default;
};

// Converts by counting days from 1 Farvardin 1304 (1925-03-21) through a stored
// table of leap years. Serves the dates 1925-03-21 .. 2028-03-19 inclusive, the
// time of day aside; for any other date it returns without touching the outputs.
void GregorianToSolarHijri(const LocalDateTime& moment, uint16_t& year, uint16_t& month,
                           uint16_t& day);

// The arithmetic conversion on the 33-year rule, for Solar years 1206..1498
// (1827-03-22 .. 2120-03-20), where the rule matches the published calendar.
// Outside that span it has no answer.
std::optional<SolarDate> SolarHijriFromGregorian(std::chrono::year_month_day date);

// The date the program shows: the table conversion where it serves, the
// arithmetic one beyond it, nothing where neither does.
std::optional<SolarDate> SolarDateFor(const LocalDateTime& moment);

}  // namespace velmorant
