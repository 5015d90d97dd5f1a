#include "platform/linux/lock_file_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "common/utf8.h"

namespace velmorant {

LockFileInstance::~LockFileInstance() {
  if (fd_ >= 0) close(fd_);
}

std::string LockFileInstance::LockPath(std::u16string_view name) {
  // Only letters and digits reach the file name.
  std::string safe;
  for (char c : ToUtf8(name)) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    safe += plain ? c : '_';
  }
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && runtime[0] == '/') return std::string(runtime) + "/" + safe + ".lock";
  const char* temp = std::getenv("TMPDIR");
  const std::string folder = temp != nullptr && temp[0] == '/' ? temp : "/tmp";
  return folder + "/" + safe + "-" + std::to_string(getuid()) + ".lock";
}

LockOutcome LockFileInstance::Acquire(std::u16string_view name) {
  // O_NOFOLLOW: in a shared temporary folder another user could plant a link.
  const int fd = open(LockPath(name).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return LockOutcome::Failed;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const bool held = errno == EWOULDBLOCK;
    close(fd);
    return held ? LockOutcome::HeldByAnother : LockOutcome::Failed;
  }
  if (fd_ >= 0) close(fd_);
  fd_ = fd;
  return LockOutcome::Owned;
}

}  // namespace velmorant
