#pragma once

#include <string>
#include <string_view>

#include "app/ports/instance_lock.h"
#include "platform/linux/unique_fd.h"

namespace velmorant {

// One X display however a start names it: the host and the display number,
// without the screen (":1.0" and "unix:1" are ":1"). A name that is not an X
// display name is kept as it is, so that starts given the same one still meet.
std::string CanonicalDisplayName(std::string_view display);

// The single-instance lock as an exclusive flock on a file named after the
// instance and the user's display, so that a clock on one display does not
// keep another display's from starting, as a Windows mutex is per session.
// The login session is left out of the name: two starts on one desktop do not
// always agree on it. The file lives in $XDG_RUNTIME_DIR, else in a private
// folder of the user's under the temporary folder, else, where another user
// has taken that name, in the user's cache folder. The kernel releases the
// lock when the process ends, however it ends. When no place will do, the
// reason is told on standard error and the outcome is Failed.
class LockFileInstance final : public InstanceLock {
 public:
  LockFileInstance() = default;
  LockFileInstance(const LockFileInstance&) = delete;
  LockFileInstance& operator=(const LockFileInstance&) = delete;

  LockOutcome Acquire(std::u16string_view name) override;

  // The lock file this copy holds; empty while it holds none.
  const std::string& path() const { return path_; }

 private:
  UniqueFd fd_;  // kept open for the life of the process
  std::string path_;
};

}  // namespace velmorant
