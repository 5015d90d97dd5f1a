#pragma once

#include <string>

#include "app/ports/instance_lock.h"

namespace velmorant {

// The single-instance lock as an exclusive flock on a file named after the
// instance and the user's session (the display and the login session), so
// that a clock on one display does not keep another display's from starting,
// as a Windows mutex is per session. The file lives in $XDG_RUNTIME_DIR, else
// in a folder of the user's own under the temporary folder; the kernel
// releases the lock when the process ends, however it ends.
class LockFileInstance final : public InstanceLock {
 public:
  LockFileInstance() = default;
  ~LockFileInstance() override;
  LockFileInstance(const LockFileInstance&) = delete;
  LockFileInstance& operator=(const LockFileInstance&) = delete;

  LockOutcome Acquire(std::u16string_view name) override;

  // Where the lock file for `name` lives in this session; empty when no
  // folder of the user's own can be had.
  static std::string LockPath(std::u16string_view name);

 private:
  int fd_ = -1;  // kept open for the life of the process
};

}  // namespace velmorant
