#include "platform/linux/atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <utility>

#include "platform/linux/unique_fd.h"

namespace velmorant {
namespace {

constexpr std::string_view kTempSuffix = "XXXXXX";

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

void RemoveLeftovers(const std::string& folder, const std::string& prefix) {
  const std::unique_ptr<DIR, DirCloser> dir(opendir(folder.c_str()));
  if (dir == nullptr) return;
  while (const dirent* entry = readdir(dir.get())) {
    const std::string_view name = entry->d_name;
    if (name.size() == prefix.size() + kTempSuffix.size() && name.starts_with(prefix)) {
      unlink((folder + "/" + std::string(name)).c_str());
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

}  // namespace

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
    if (mkdir(part.c_str(), 0700) != 0 && (errno != EEXIST || !IsFolder(part))) return false;
  } while (end != std::string::npos);
  return true;
}

bool WriteFileAtomically(const std::string& path, std::string_view content, mode_t mode) {
  if (path.empty() || path.back() == '/') return false;
  const std::string folder = FolderOf(path);
  if (!MakeFolders(folder)) return false;
  const std::string prefix = TempPrefix(path);
  RemoveLeftovers(folder, prefix);

  std::string temp = folder + "/" + prefix + std::string(kTempSuffix);
  UniqueFd fd(mkstemp(temp.data()));
  if (!fd.valid()) return false;
  TempFileGuard guard(temp);
  fcntl(fd.get(), F_SETFD, FD_CLOEXEC);
  if (fchmod(fd.get(), mode) != 0 || !WriteAll(fd.get(), content) || fsync(fd.get()) != 0 ||
      !fd.Close()) {
    return false;
  }
  if (rename(temp.c_str(), path.c_str()) != 0) return false;
  guard.Commit();
  SyncFolder(folder);
  return true;
}

std::optional<std::string> ReadSmallFile(const std::string& path, std::size_t max_bytes) {
  // Non-blocking, so that a FIFO put in the file's place cannot hang the
  // caller before the type check below.
  const UniqueFd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!fd.valid()) return std::nullopt;
  struct stat info {};
  if (fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  if (static_cast<std::size_t>(info.st_size) > max_bytes) return std::nullopt;

  std::string content;
  char buffer[16384];
  while (true) {
    const ssize_t got = read(fd.get(), buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    if (got == 0) break;
    content.append(buffer, static_cast<std::size_t>(got));
    // The file may grow after fstat.
    if (content.size() > max_bytes) return std::nullopt;
  }
  return content;
}

}  // namespace velmorant
