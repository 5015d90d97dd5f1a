/*
 * Reads the local time from Windows at each call and passes its parts on, milliseconds included.
 */
#include "platform/win32/win32_clock.h"

#include <windows.h>

namespace velmorant {

LocalDateTime Win32Clock::Now() const {
  SYSTEMTIME t{};
  ::GetLocalTime(&t);
  return LocalDateTime::FromParts(t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond,
                                  t.wMilliseconds);
}

}  // namespace velmorant
