#include "app/program_start.h"

#include "app/app_names.h"

namespace velmorant {

int RunProgram(SystemFacts& system, InstanceLock& lock, StartupMessages& messages,
               const std::function<void()>& run_clock) {
  const std::u16string name = InstanceName();
  // A version query that fails says nothing about the system's age, so it
  // does not refuse the start.
  if (const auto major = system.MajorVersion(); major && *major < 5) {
    messages.ShowError(name, kOldSystemMessage);
    return 0;
  }
  // Only a lock held by another copy refuses; a lock that could not be made
  // lets the clock run without one.
  if (lock.Acquire(name) == LockOutcome::HeldByAnother) {
    lock.AskOwnerToShow();
    messages.ShowError(name, kSecondCopyMessage);
    return 0;
  }
  run_clock();
  return 0;
}

}  // namespace velmorant
