#pragma once

namespace velmorant {

// Learns of changes to the wall clock: a timerfd armed far in the future with
// TFD_TIMER_CANCEL_ON_SET becomes readable, with ECANCELED, when someone sets
// the clock.
class TimeChangeWatch {
 public:
  TimeChangeWatch();
  ~TimeChangeWatch();
  TimeChangeWatch(const TimeChangeWatch&) = delete;
  TimeChangeWatch& operator=(const TimeChangeWatch&) = delete;

  // -1 when the system offers no such timer.
  int Fd() const { return fd_; }
  // Call when Fd() is readable: true when the clock was set; re-arms the watch.
  bool Consume();

 private:
  void Arm();
  int fd_ = -1;
};

}  // namespace velmorant
