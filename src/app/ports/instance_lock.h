#pragma once

#include <string_view>

namespace velmorant {

// The outcome of trying to become the one running copy (on Windows, a named
// mutex waited on with a timeout of 0 ms).
enum class LockOutcome {
  Owned,          // this copy holds the lock
  HeldByAnother,  // another copy runs
  Abandoned,      // a former copy died holding it; this copy holds it now
  Failed,         // no lock could be made; the program runs without one
};

class InstanceLock {
 public:
  virtual ~InstanceLock() = default;
  // The lock, once held, is kept until the process ends.
  virtual LockOutcome Acquire(std::u16string_view name) = 0;
  // After HeldByAnother: asks the copy that runs to show its clock, which
  // may be hidden to a tray that has since gone, with no other way back.
  virtual void AskOwnerToShow() {}
};

}  // namespace velmorant
