#include "platform/posix/system_clock.h"

#include <time.h>

namespace velmorant {

LocalDateTime SystemClock::Now() const {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  // The zone as it is now: the user may have changed it since the last
  // reading (localtime_r alone keeps the zone it first saw).
  tzset();
  tm local{};
  localtime_r(&now.tv_sec, &local);
  return LocalDateTime::FromParts(local.tm_year + 1900, static_cast<unsigned>(local.tm_mon + 1),
                                  static_cast<unsigned>(local.tm_mday), local.tm_hour,
                                  local.tm_min, local.tm_sec > 59 ? 59 : local.tm_sec,
                                  static_cast<int>(now.tv_nsec / 1'000'000));
}

}  // namespace velmorant
