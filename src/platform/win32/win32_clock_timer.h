#pragma once

#include <windows.h>

#include "app/ports/clock_timer.h"

namespace velmorant {

// SetTimer on the clock window; the window routes WM_TIMER with kClockTimerId
// to the clock's tick, and with kSaveTimerId to the save of changed settings.
class Win32ClockTimer final : public ClockTimer {
 public:
  static constexpr UINT_PTR kClockTimerId = 1;
  static constexpr UINT_PTR kSaveTimerId = 2;

  explicit Win32ClockTimer(HWND window, UINT_PTR id = kClockTimerId) : window_(window), id_(id) {}
  ~Win32ClockTimer() override;
  Win32ClockTimer(const Win32ClockTimer&) = delete;
  Win32ClockTimer& operator=(const Win32ClockTimer&) = delete;

  void SetInterval(int32_t milliseconds) override;
  void SetEnabled(bool enabled) override;
  bool Enabled() const { return enabled_; }
  int32_t Interval() const { return interval_; }

 private:
  void Arm();

  HWND window_;
  UINT_PTR id_;
  int32_t interval_ = 1000;
  bool enabled_ = false;
};

}  // namespace velmorant
