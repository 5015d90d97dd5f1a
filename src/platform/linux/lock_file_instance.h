#pragma once

#include <string>

#include "app/ports/instance_lock.h"

namespace velmorant {

// The single-instance lock as an exclusive flock on a file named after the
// instance, in $XDG_RUNTIME_DIR, else in the temporary folder with the user id
// in the name. The kernel releases it when the process ends, however it ends.
class LockFileInstance final : public InstanceLock {
 public:
  LockFileInstance() = default;
  ~LockFileInstance() override;
  LockFileInstance(const LockFileInstance&) = delete;
  LockFileInstance& operator=(const LockFileInstance&) = delete;

  LockOutcome Acquire(std::u16string_view name) override;

  // Where the lock file for `name` lives.
  static std::string LockPath(std::u16string_view name);

 private:
  int fd_ = -1;  // kept open for the life of the process
};

}  // namespace velmorant
