#include "platform/linux/atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <memory>
#include <thread>
#include <utility>

#include "platform/linux/unique_fd.h"

namespace velmorant {
namespace {

constexpr std::string_view kTempSuffix = "XXXXXX";

// A temporary this old belongs to no save still running: a save takes
// milliseconds. Younger ones may be another process's save in progress.
constexpr std::chrono::seconds kLeftoverAge{60};
constexpr int kReadTries = 5;
constexpr std::chrono::milliseconds kRetryPause{20};
constexpr std::chrono::milliseconds kLockWait{2000};

FileStamp StampOf(const struct stat& info) {
  FileStamp stamp;
  stamp.device = info.st_dev;
  stamp.inode = info.st_ino;
  stamp.size = info.st_size;
  stamp.modified = info.st_mtim;
  stamp.changed = info.st_ctim;
  stamp.mode = info.st_mode;
  return stamp;
}

bool SameTime(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

std::string NameOf(const std::string& path) {
  return path.substr(path.rfind('/') + 1);
}

// Temporaries are hidden and carry the file's own name, so that one left by a
// save that was killed can be recognised, and no other program takes it for
// the real file (an autostart folder reads only names ending in .desktop).
std::string TempPrefix(const std::string& path) {
  std::string prefix = ".";
  prefix += NameOf(path);
  prefix += ".tmp-";
  return prefix;
}

struct DirCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};

// Another process saving the same file at the same moment has a temporary of
// the same shape, which it is about to rename: unless the caller holds the
// lock that every such save takes, only old ones are leftovers.
void RemoveLeftovers(const std::string& folder, const std::string& prefix,
                     LeftoverTemporaries which) {
  const std::unique_ptr<DIR, DirCloser> dir(opendir(folder.c_str()));
  if (dir == nullptr) return;
  const auto now = std::chrono::system_clock::now();
  while (const dirent* entry = readdir(dir.get())) {
    const std::string_view name = entry->d_name;
    if (name.size() != prefix.size() + kTempSuffix.size() || !name.starts_with(prefix)) continue;
    const std::string path = folder + "/" + std::string(name);
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    const auto modified = std::chrono::system_clock::from_time_t(info.st_mtim.tv_sec);
    if (which == LeftoverTemporaries::kAll || now - modified >= kLeftoverAge) {
      unlink(path.c_str());
    }
  }
}

bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t written = write(fd, data.data(), data.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// Unlinks the temporary unless it was renamed into place.
class TempFileGuard {
 public:
  explicit TempFileGuard(std::string path) : path_(std::move(path)) {}
  ~TempFileGuard() {
    if (!committed_) unlink(path_.c_str());
  }
  TempFileGuard(const TempFileGuard&) = delete;
  TempFileGuard& operator=(const TempFileGuard&) = delete;
  void Commit() { committed_ = true; }

 private:
  std::string path_;
  bool committed_ = false;
};

// Makes the rename itself durable. Some file systems refuse fsync on a
// folder; the new file is in place by then, so that is not a failure.
void SyncFolder(const std::string& folder) {
  const UniqueFd fd(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.valid()) fsync(fd.get());
}

bool IsFolder(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::optional<std::string> ReadLink(const std::string& path) {
  std::string target(256, '\0');
  while (true) {
    const ssize_t length = readlink(path.c_str(), target.data(), target.size());
    if (length < 0) return std::nullopt;
    if (static_cast<std::size_t>(length) < target.size()) {
      target.resize(static_cast<std::size_t>(length));
      return target;
    }
    target.resize(target.size() * 2);
  }
}

int AlwaysGoOn(const std::string&) {
  return 0;
}

// Fills a temporary beside the file `path` leads to with `fill(fd)`, which
// returns 0 or an errno, and renames it over that file once `may_rename(file)`
// returns 0. Returns 0 or errno.
template <typename Fill, typename Check = decltype(AlwaysGoOn)>
int ReplaceFile(const std::string& path, mode_t mode, const Fill& fill,
                const Check& may_rename = AlwaysGoOn,
                LeftoverTemporaries leftovers = LeftoverTemporaries::kOldOnes) {
  if (path.empty() || path.back() == '/') return EINVAL;
  const std::optional<std::string> target = FollowLinks(path);
  if (!target) return errno;
  const std::string folder = FolderOf(*target);
  if (!MakeFolders(folder)) return errno;
  const std::string prefix = TempPrefix(*target);
  RemoveLeftovers(folder, prefix, leftovers);

  std::string temp = folder + "/" + prefix + std::string(kTempSuffix);
  UniqueFd fd(mkstemp(temp.data()));
  if (!fd.valid()) return errno;
  TempFileGuard guard(temp);
  fcntl(fd.get(), F_SETFD, FD_CLOEXEC);
  if (fchmod(fd.get(), mode) != 0) return errno;
  if (const int error = fill(fd.get()); error != 0) return error;
  if (fsync(fd.get()) != 0 || !fd.Close()) return errno;
  if (const int error = may_rename(*target); error != 0) return error;
  if (rename(temp.c_str(), target->c_str()) != 0) return errno;
  guard.Commit();
  SyncFolder(folder);
  return 0;
}

bool Succeeded(int error) {
  errno = error;
  return error == 0;
}

}  // namespace

bool operator==(const FileStamp& a, const FileStamp& b) {
  return a.device == b.device && a.inode == b.inode && a.size == b.size &&
         SameTime(a.modified, b.modified) && SameTime(a.changed, b.changed) && a.mode == b.mode;
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

bool MakeFolders(const std::string& folder) {
  if (folder.empty()) return false;
  std::size_t end = 0;
  do {
    end = folder.find('/', end + 1);
    const std::string part = folder.substr(0, end);
    if (mkdir(part.c_str(), 0700) != 0 && (errno != EEXIST || !IsFolder(part))) {
      if (errno == EEXIST) errno = ENOTDIR;
      return false;
    }
  } while (end != std::string::npos);
  return true;
}

std::optional<std::string> FollowLinks(const std::string& path) {
  std::string current = path;
  // As many links as the kernel follows in one path.
  for (int hop = 0; hop <= 40; ++hop) {
    struct stat info {};
    if (lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return current;
    const std::optional<std::string> target = ReadLink(current);
    if (!target) return std::nullopt;
    if (target->starts_with('/')) {
      current = *target;
    } else {
      const std::string folder = FolderOf(current);
      current = (folder == "/" ? "" : folder) + "/" + *target;
    }
  }
  errno = ELOOP;
  return std::nullopt;
}

bool WriteFileAtomically(const std::string& path, std::string_view content, mode_t mode) {
  return Succeeded(
      ReplaceFile(path, mode, [content](int fd) { return WriteAll(fd, content) ? 0 : errno; }));
}

int ReplaceFileIfUnchanged(const std::string& path, std::string_view content, mode_t mode,
                           const std::optional<FileStamp>& expected,
                           LeftoverTemporaries leftovers) {
  const auto unchanged = [&expected](const std::string& file) {
    struct stat info {};
    if (lstat(file.c_str(), &info) != 0) {
      if (errno != ENOENT) return errno;
      return expected ? EAGAIN : 0;
    }
    return expected && StampOf(info) == *expected ? 0 : EAGAIN;
  };
  return ReplaceFile(
      path, mode, [content](int fd) { return WriteAll(fd, content) ? 0 : errno; }, unchanged,
      leftovers);
}

bool CopyFileAtomically(const std::string& from, const std::string& to, mode_t mode) {
  const UniqueFd source(open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!source.valid()) return false;
  struct stat info {};
  if (fstat(source.get(), &info) != 0) return false;
  if (!S_ISREG(info.st_mode)) return Succeeded(S_ISDIR(info.st_mode) ? EISDIR : EINVAL);
  return Succeeded(ReplaceFile(to, mode, [&source](int fd) {
    char buffer[65536];
    while (true) {
      const ssize_t got = read(source.get(), buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) return errno;
      if (got == 0) return 0;
      if (!WriteAll(fd, std::string_view(buffer, static_cast<std::size_t>(got)))) return errno;
    }
  }));
}

namespace {

// One read of what `fd` holds, with the stamp of the file before the read.
// False when the file changed while it was read, and should be read again.
bool ReadOnce(int fd, std::size_t max_bytes, FileHead& head) {
  struct stat before {};
  if (fstat(fd, &before) != 0) {
    head.error = errno;
    return true;
  }
  if (!S_ISREG(before.st_mode)) {
    head.error = S_ISDIR(before.st_mode) ? EISDIR : EINVAL;
    return true;
  }
  head.bytes.clear();
  if (lseek(fd, 0, SEEK_SET) != 0) {
    head.error = errno;
    return true;
  }
  char buffer[16384];
  while (head.bytes.size() < max_bytes) {
    const ssize_t got = read(fd, buffer, std::min(sizeof buffer, max_bytes - head.bytes.size()));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      head.error = errno;
      head.bytes.clear();
      return true;
    }
    if (got == 0) break;
    head.bytes.append(buffer, static_cast<std::size_t>(got));
  }
  struct stat after {};
  if (fstat(fd, &after) != 0) {
    head.error = errno;
    return true;
  }
  head.stamp = StampOf(before);
  // A file cut shorter than its size said was being rewritten in place.
  const bool whole =
      head.bytes.size() == std::min(static_cast<std::size_t>(before.st_size), max_bytes);
  return StampOf(after) == head.stamp && whole;
}

}  // namespace

FileHead ReadFileHead(const std::string& path, std::size_t max_bytes) {
  FileHead head;
  // Non-blocking, so that a FIFO put in the file's place cannot hang the
  // caller before the type check.
  const UniqueFd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!fd.valid()) {
    head.exists = errno != ENOENT && errno != ENOTDIR;
    if (head.exists) head.error = errno;
    return head;
  }
  head.exists = true;
  for (int attempt = 0; attempt < kReadTries; ++attempt) {
    if (attempt > 0) std::this_thread::sleep_for(kRetryPause);
    if (ReadOnce(fd.get(), max_bytes, head)) return head;
  }
  head.bytes.clear();
  head.error = EAGAIN;
  return head;
}

FolderLock::FolderLock(const std::string& folder) {
  UniqueFd fd(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd.valid()) return;
  const auto deadline = std::chrono::steady_clock::now() + kLockWait;
  while (flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
    if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() > deadline) {
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  fd_ = std::move(fd);
}

}  // namespace velmorant
