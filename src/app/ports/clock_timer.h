#pragma once

#include <cstdint>

namespace velmorant {

// A message-driven timer on the user-interface thread.
class ClockTimer {
 public:
  virtual ~ClockTimer() = default;
  // Setting the interval restarts the period from now.
  virtual void SetInterval(int32_t milliseconds) = 0;
  // Re-enabling keeps the interval last set.
  virtual void SetEnabled(bool enabled) = 0;
};

}  // namespace velmorant
