#pragma once

#include "common/clock.h"

namespace velmorant {

// The machine's local wall clock (GetLocalTime).
class Win32Clock final : public Clock {
 public:
  LocalDateTime Now() const override;
};

}  // namespace velmorant
