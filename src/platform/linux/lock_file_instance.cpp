#include "platform/linux/lock_file_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "common/utf8.h"

namespace velmorant {
namespace {

// Letters and digits pass; anything else (the colon and dot of a display
// name, a slash) becomes '_'.
std::string Plain(std::string_view text) {
  std::string plain;
  for (char c : text) {
    const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    plain += keep ? c : '_';
  }
  return plain;
}

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// A folder only this user can enter: ours, not a link, no access for others.
bool IsPrivateFolder(const std::string& folder) {
  struct stat info {};
  return lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
         info.st_uid == getuid() && (info.st_mode & 077) == 0;
}

std::string LockFolder() {
  const std::string runtime = Environment("XDG_RUNTIME_DIR");
  if (!runtime.empty() && runtime[0] == '/' && IsPrivateFolder(runtime)) return runtime;
  // A shared temporary folder: a name another user could have taken first is
  // used only if it turned out to be ours and private.
  std::string temp = Environment("TMPDIR");
  if (temp.empty() || temp[0] != '/') temp = "/tmp";
  const std::string folder = temp + "/velmorant-" + std::to_string(getuid());
  mkdir(folder.c_str(), 0700);
  return IsPrivateFolder(folder) ? folder : std::string();
}

}  // namespace

LockFileInstance::~LockFileInstance() {
  if (fd_ >= 0) close(fd_);
}

std::string LockFileInstance::LockPath(std::u16string_view name) {
  const std::string folder = LockFolder();
  if (folder.empty()) return {};
  std::string file = Plain(ToUtf8(name)) + "-display" + Plain(Environment("DISPLAY"));
  const std::string session = Environment("XDG_SESSION_ID");
  if (!session.empty()) file += "-session" + Plain(session);
  return folder + "/" + file + ".lock";
}

LockOutcome LockFileInstance::Acquire(std::u16string_view name) {
  const std::string path = LockPath(name);
  if (path.empty()) return LockOutcome::Failed;
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return LockOutcome::Failed;
  // Only a lock file of our own can tell of another copy of ours.
  struct stat info {};
  if (fstat(fd, &info) != 0 || info.st_uid != getuid()) {
    close(fd);
    return LockOutcome::Failed;
  }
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
