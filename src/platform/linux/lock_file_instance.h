#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/ports/instance_lock.h"
#include "platform/linux/unique_fd.h"

namespace velmorant {

// One X display however a start names it: the host and the display number,
// without the screen (":1.0" and "unix:1" are ":1"). A name that is not an X
// display name is kept as it is, so that starts given the same one still meet.
std::string CanonicalDisplayName(std::string_view display);

// The single-instance lock as exclusive flocks on files named after the
// instance and the user's display (the X display, the Wayland socket, or
// both), so that a clock on one display does not keep another display's from
// starting, as a Windows mutex is per session. The login session is left out
// of the name: two starts on one desktop do not always agree on it. The files
// live in $XDG_RUNTIME_DIR, in a private folder of the user's under the
// temporary folder, and in the user's cache folder, each where it can: a copy
// holds them all, and another start that finds any of them held gives way.
// The kernel releases the locks when the process ends, however it ends. When
// no place will do, the reason is told on standard error and the outcome is
// Failed.
class LockFileInstance final : public InstanceLock {
 public:
  LockFileInstance() = default;
  LockFileInstance(const LockFileInstance&) = delete;
  LockFileInstance& operator=(const LockFileInstance&) = delete;

  ~LockFileInstance() override;

  LockOutcome Acquire(std::u16string_view name) override;
  // Connects to the socket beside the lock found held: the copy that holds it
  // listens there for another start.
  void AskOwnerToShow() override;

  // The sockets beside the locks this copy holds; each is readable when
  // another start connects, and then TakeShowRequest answers it.
  std::vector<int> ShowRequestSockets() const;
  // Accepts one connection on `socket`: true when it came from this user.
  bool TakeShowRequest(int socket) const;

  // The first lock file this copy holds; empty while it holds none.
  const std::string& path() const { return path_; }

 private:
  void Listen(const std::string& lock_path);

  std::vector<UniqueFd> fds_;  // kept open for the life of the process
  std::string path_;
  std::string held_elsewhere_;  // the lock another copy holds
  std::vector<UniqueFd> listeners_;
  std::vector<std::string> socket_paths_;
};

}  // namespace velmorant
