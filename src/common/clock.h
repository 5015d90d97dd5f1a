#pragma once

#include "common/local_date_time.h"

namespace velmorant {

// Where the program learns the local date and time. Every rule that depends on
// the moment takes a Clock, so that any moment can be examined in a test.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual LocalDateTime Now() const = 0;
};

// A clock that stands still until it is told to move.
class FixedClock final : public Clock {
 public:
  explicit FixedClock(LocalDateTime now) : now_(now) {}
  LocalDateTime Now() const override { return now_; }
  void Set(LocalDateTime now) { now_ = now; }
  void Advance(std::chrono::milliseconds step) { now_ = now_ + step; }

 private:
  LocalDateTime now_;
};

}  // namespace velmorant
