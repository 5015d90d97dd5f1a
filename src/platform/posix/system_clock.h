#pragma once

#include "common/clock.h"

namespace velmorant {

// The machine's local wall clock, as the C library's time zone rules give it.
class SystemClock final : public Clock {
 public:
  LocalDateTime Now() const override;
};

}  // namespace velmorant
