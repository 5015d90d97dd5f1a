/*
 * Makes a setting of the wall clock visible through a descriptor: the constructor arms a far-off
 * timer, and Consume reads the outcome and arms it again after a cancellation.
 */
#include "platform/linux/time_change_watch.h"

#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace velmorant {

TimeChangeWatch::TimeChangeWatch() {
  fd_ = timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
  if (fd_ >= 0) Arm();
}

TimeChangeWatch::~TimeChangeWatch() {
  if (fd_ >= 0) close(fd_);
}

void TimeChangeWatch::Arm() {
  itimerspec far{};
  far.it_value.tv_sec = INT32_MAX;  // never expires by itself
  timerfd_settime(fd_, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &far, nullptr);
}

bool TimeChangeWatch::Consume() {
  uint64_t expirations = 0;
  const ssize_t got = read(fd_, &expirations, sizeof expirations);
  // With nothing pending the non-blocking read fails with EAGAIN, which is no change.
  const bool changed = got < 0 && errno == ECANCELED;
  if (changed) Arm();
  return changed;
}

}  // namespace velmorant
