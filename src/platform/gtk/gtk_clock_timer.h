#pragma once

#include <glib.h>

#include <functional>

#include "app/ports/clock_timer.h"

namespace velmorant {

// The clock timer as a GLib timeout: one source while enabled, none while
// disabled, so an idle clock wakes only when it is due.
class GtkClockTimer final : public ClockTimer {
 public:
  explicit GtkClockTimer(std::function<void()> on_tick) : on_tick_(std::move(on_tick)) {}
  ~GtkClockTimer() override { Stop(); }
  GtkClockTimer(const GtkClockTimer&) = delete;
  GtkClockTimer& operator=(const GtkClockTimer&) = delete;

  void SetInterval(int32_t milliseconds) override;
  void SetEnabled(bool enabled) override;

 private:
  static gboolean OnTimeout(gpointer self);
  void Start();
  void Stop();

  std::function<void()> on_tick_;
  int32_t interval_ = 1000;
  bool enabled_ = false;
  guint source_ = 0;
};

}  // namespace velmorant
