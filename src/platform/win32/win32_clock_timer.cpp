/*
 * Runs one timer of the clock window. enabled_ and interval_ hold what was asked for, and Arm
 * applies them; a new interval restarts a running timer, and otherwise waits for SetEnabled.
 */
#include "platform/win32/win32_clock_timer.h"

#include <algorithm>

#include "platform/win32/win32_diagnostics.h"

namespace velmorant {

Win32ClockTimer::~Win32ClockTimer() {
  if (enabled_) ::KillTimer(window_, id_);
}

// SetTimer on a running timer replaces it: the period starts again from now.
void Win32ClockTimer::Arm() {
  // Zero or less becomes 1 ms; cast unclamped, -5 would be a period of weeks.
  if (::SetTimer(window_, id_, static_cast<UINT>(std::max(interval_, 1)), nullptr) != 0) return;
  ReportFailure(id_ == kClockTimerId ? L"could not set the clock's timer: the hands stand still"
                                     : L"could not set the timer that saves changed settings: "
                                       L"they are saved at exit",
                ::GetLastError());
}

void Win32ClockTimer::SetInterval(int32_t milliseconds) {
  interval_ = milliseconds;
  if (enabled_) Arm();
}

void Win32ClockTimer::SetEnabled(bool enabled) {
  // Enabling a running timer again does not restart its period.
  if (enabled == enabled_) return;
  enabled_ = enabled;
  if (enabled) {
    Arm();
  } else {
    ::KillTimer(window_, id_);
  }
}

}  // namespace velmorant
