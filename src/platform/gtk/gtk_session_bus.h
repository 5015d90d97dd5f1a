#pragma once

namespace velmorant {

// Whether the session has a bus to reach: an address in the environment, or
// the socket in the runtime folder. Without one GLib would start a bus of its
// own through dbus-launch, one that outlives the clock and that nothing of the
// desktop listens on.
bool SessionBusKnown();

// While held, and only where no session bus is known, GLib's own asks for
// the session bus fail at once rather than start one; a program started
// meanwhile gets the environment unchanged through its launch context.
class NoBusAutolaunch {
 public:
  NoBusAutolaunch();
  ~NoBusAutolaunch();
  NoBusAutolaunch(const NoBusAutolaunch&) = delete;
  NoBusAutolaunch& operator=(const NoBusAutolaunch&) = delete;

  bool Active() const { return active_; }

 private:
  bool active_ = false;
};

}  // namespace velmorant
