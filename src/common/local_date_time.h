#pragma once

#include <chrono>
#include <cstdint>

namespace velmorant {

// A moment on the local wall clock: a calendar date plus the time of day.
// It carries no time zone; every calendar rule of the program works on it.
class LocalDateTime {
 public:
  constexpr LocalDateTime() = default;
  constexpr LocalDateTime(std::chrono::local_days day, std::chrono::milliseconds time_of_day)
      : day_(day), time_of_day_(time_of_day) {}

  // Builds a moment from its parts; the parts must form a valid date and time.
  static constexpr LocalDateTime FromParts(int year, unsigned month, unsigned day, int hour = 0,
                                           int minute = 0, int second = 0,
                                           int millisecond = 0) {
    using namespace std::chrono;
    return LocalDateTime(
        local_days(std::chrono::year(year) / std::chrono::month(month) / std::chrono::day(day)),
        hours(hour) + minutes(minute) + seconds(second) + milliseconds(millisecond));
  }

  constexpr std::chrono::local_days Day() const { return day_; }
  constexpr std::chrono::milliseconds TimeOfDay() const { return time_of_day_; }
  constexpr std::chrono::year_month_day Date() const { return std::chrono::year_month_day(day_); }

  constexpr int Year() const { return static_cast<int>(Date().year()); }
  constexpr unsigned Month() const { return static_cast<unsigned>(Date().month()); }
  constexpr unsigned DayOfMonth() const { return static_cast<unsigned>(Date().day()); }
  // 1 = Sunday .. 7 = Saturday.
  constexpr unsigned Weekday() const {
    return std::chrono::weekday(day_).c_encoding() + 1;
  }

  constexpr int Hour() const { return static_cast<int>(time_of_day_.count() / 3'600'000); }
  constexpr int Minute() const { return static_cast<int>(time_of_day_.count() / 60'000 % 60); }
  constexpr int Second() const { return static_cast<int>(time_of_day_.count() / 1000 % 60); }
  constexpr int Millisecond() const { return static_cast<int>(time_of_day_.count() % 1000); }

  constexpr LocalDateTime operator+(std::chrono::milliseconds step) const {
    auto total = time_of_day_ + step;
    auto whole_days = std::chrono::floor<std::chrono::days>(total);
    return LocalDateTime(day_ + whole_days, total - whole_days);
  }

  friend constexpr bool operator==(const LocalDateTime&, const LocalDateTime&) = default;

 private:
  std::chrono::local_days day_{};
  std::chrono::milliseconds time_of_day_{0};
};

}  // namespace velmorant
