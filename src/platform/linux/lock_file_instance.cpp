#include "platform/linux/lock_file_instance.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "common/utf8.h"

namespace velmorant {
namespace {

bool AllDigits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

std::string WithoutLeadingZeros(std::string_view number) {
  while (number.size() > 1 && number.front() == '0') number.remove_prefix(1);
  return std::string(number);
}

// "N" or "N.S": the display number N, or empty.
std::string DisplayNumber(std::string_view text) {
  if (const size_t dot = text.find('.'); dot != std::string_view::npos) {
    if (!AllDigits(text.substr(dot + 1))) return {};
    text = text.substr(0, dot);
  }
  return AllDigits(text) ? WithoutLeadingZeros(text) : std::string();
}

// A file name from any bytes: letters, digits and ._:- stay, the rest (a
// slash above all) is written %XX, which no two names share.
std::string FileNamePart(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string part;
  for (const char c : text) {
    const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      c == '.' || c == '_' || c == ':' || c == '-';
    if (keep) {
      part += c;
    } else {
      const auto byte = static_cast<unsigned char>(c);
      part += '%';
      part += kHex[byte >> 4];
      part += kHex[byte & 15];
    }
  }
  return part;
}

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

std::string HomeFolder() {
  const std::string home = Environment("HOME");
  if (home.starts_with('/')) return home;
  const long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(suggested > 0 ? static_cast<size_t>(suggested) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
      found->pw_dir == nullptr || found->pw_dir[0] != '/') {
    return {};
  }
  return found->pw_dir;
}

std::string CacheFolder() {
  const std::string cache = Environment("XDG_CACHE_HOME");
  if (cache.starts_with('/')) return cache;
  const std::string home = HomeFolder();
  return home.empty() ? std::string() : home + "/.cache";
}

std::string MachineName() {
  utsname names{};
  return uname(&names) == 0 ? names.nodename : "";
}

// Why `folder` cannot hold the lock; empty when only this user can enter it:
// ours, not a link, no access for others.
std::string FolderProblem(const std::string& folder) {
  struct stat info {};
  if (lstat(folder.c_str(), &info) != 0) return std::strerror(errno);
  if (S_ISLNK(info.st_mode)) return "a symbolic link";
  if (!S_ISDIR(info.st_mode)) return "not a folder";
  if (info.st_uid != getuid()) return "owned by another user";
  if ((info.st_mode & 077) != 0) return "open to other users";
  return {};
}

struct LockPlace {
  std::string folder;
  std::string file_name;
  bool ours_to_make = true;  // $XDG_RUNTIME_DIR is the session's to make
};

// Where the lock may live, best first. A start takes the lock in every place
// that works: two starts whose environments name different places (one has
// no runtime folder, another temporary folder) still meet in one of them.
std::vector<LockPlace> LockPlaces(const std::string& file_name) {
  std::vector<LockPlace> places;
  const std::string runtime = Environment("XDG_RUNTIME_DIR");
  if (runtime.starts_with('/')) places.push_back({runtime, file_name, false});
  std::string temp = Environment("TMPDIR");
  if (!temp.starts_with('/')) temp = "/tmp";
  // Another user may take this name first; then only the cache folder is ours.
  places.push_back({temp + "/velmorant-" + std::to_string(getuid()), file_name});
  // A home folder may be shared by several machines, each with its own ":0".
  if (const std::string cache = CacheFolder(); !cache.empty()) {
    places.push_back({cache + "/velmorant", file_name + "@" + FileNamePart(MachineName())});
  }
  return places;
}

// The names of the display the clock shows on, each as a lock file name: the
// X display, and the Wayland socket (a relative name is in the runtime
// folder). A start locks every one it knows, so that two starts on one
// desktop meet even when one of them was given one name only.
std::vector<std::string> LockNames(std::u16string_view name) {
  const std::string base = FileNamePart(ToUtf8(name));
  std::vector<std::string> names;
  if (std::string socket = Environment("WAYLAND_DISPLAY"); !socket.empty()) {
    if (!socket.starts_with('/')) socket = Environment("XDG_RUNTIME_DIR") + "/" + socket;
    names.push_back(base + "-wayland-" + FileNamePart(socket));
  }
  const std::string display = Environment("DISPLAY");
  if (!display.empty() || names.empty()) {
    names.push_back(base + "-display-" + FileNamePart(CanonicalDisplayName(display)));
  }
  return names;
}

// Beside each lock, where its holder listens for other starts.
std::string SocketPathFor(const std::string& lock_path) {
  constexpr std::string_view kLock = ".lock";
  return lock_path.substr(0, lock_path.size() - kLock.size()) + ".show";
}

// The address of a socket path; empty when the path is too long for one.
std::optional<sockaddr_un> SocketAddress(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return std::nullopt;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return address;
}

// The user on the other end of a connected socket.
bool PeerIsThisUser(int socket) {
  ucred peer{};
  socklen_t size = sizeof peer;
  return getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == getuid();
}

struct Attempt {
  LockOutcome outcome = LockOutcome::Failed;
  std::string problem;  // when Failed
  UniqueFd fd;          // when Owned
};

// Each missing folder on the way is made private, as the XDG rules ask;
// an existing one is left as it is and checked afterwards.
void MakeFolders(const std::string& folder) {
  for (size_t slash = folder.find('/', 1); slash != std::string::npos;
       slash = folder.find('/', slash + 1)) {
    mkdir(folder.substr(0, slash).c_str(), 0700);
  }
  mkdir(folder.c_str(), 0700);
}

Attempt LockIn(const LockPlace& place) {
  if (place.ours_to_make) MakeFolders(place.folder);
  if (std::string problem = FolderProblem(place.folder); !problem.empty()) {
    return {LockOutcome::Failed, std::move(problem), {}};
  }
  const std::string path = place.folder + "/" + place.file_name + ".lock";
  UniqueFd fd(open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!fd.valid()) return {LockOutcome::Failed, std::strerror(errno), {}};
  // Only a lock file of our own can tell of another copy of ours.
  struct stat info {};
  if (fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != getuid()) {
    return {LockOutcome::Failed, "the lock file is not the user's own", {}};
  }
  if (flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) return {LockOutcome::HeldByAnother, {}, {}};
    return {LockOutcome::Failed, std::strerror(errno), {}};
  }
  return {LockOutcome::Owned, {}, std::move(fd)};
}

}  // namespace

std::string CanonicalDisplayName(std::string_view display) {
  // The server's own socket path, which libxcb also takes.
  constexpr std::string_view kSocketPrefix = "/tmp/.X11-unix/X";
  if (display.starts_with(kSocketPrefix)) {
    const std::string number = DisplayNumber(display.substr(kSocketPrefix.size()));
    return number.empty() ? std::string(display) : ":" + number;
  }
  // [protocol/][host]:display[.screen]; a unix protocol or host is the local server.
  std::string_view rest = display;
  bool local = false;
  if (const size_t slash = rest.rfind('/'); slash != std::string_view::npos) {
    local = rest.substr(0, slash) == "unix";
    rest.remove_prefix(slash + 1);
  }
  const size_t colon = rest.rfind(':');
  if (colon == std::string_view::npos) return std::string(display);
  const std::string number = DisplayNumber(rest.substr(colon + 1));
  if (number.empty()) return std::string(display);
  const std::string_view host = rest.substr(0, colon);
  std::string canonical;
  if (!local && host != "unix") {
    for (const char c : host) canonical += (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
  }
  return canonical + ":" + number;
}

LockOutcome LockFileInstance::Acquire(std::u16string_view name) {
  std::vector<UniqueFd> held;
  std::vector<std::string> owned;
  std::string problems;
  for (const std::string& file_name : LockNames(name)) {
    for (const LockPlace& place : LockPlaces(file_name)) {
      Attempt attempt = LockIn(place);
      if (attempt.outcome == LockOutcome::HeldByAnother) {
        held_elsewhere_ = place.folder + "/" + place.file_name + ".lock";
        return attempt.outcome;
      }
      if (attempt.outcome == LockOutcome::Owned) {
        owned.push_back(place.folder + "/" + place.file_name + ".lock");
        held.push_back(std::move(attempt.fd));
        continue;
      }
      problems += (problems.empty() ? "" : "; ") + place.folder + ": " + attempt.problem;
    }
  }
  if (!held.empty()) {
    fds_ = std::move(held);
    path_ = owned.front();
    for (const std::string& lock_path : owned) Listen(lock_path);
    return LockOutcome::Owned;
  }
  if (problems.empty()) problems = "no folder to keep it in";
  std::fprintf(stderr, "velmorant: running without a single-instance lock (%s)\n",
               problems.c_str());
  return LockOutcome::Failed;
}

LockFileInstance::~LockFileInstance() {
  for (const std::string& path : socket_paths_) unlink(path.c_str());
}

// A socket left by a copy that died is this copy's to replace: it holds the
// lock beside it. Without a socket (a path too long for one) another start
// cannot reach this copy, which is all that is lost.
void LockFileInstance::Listen(const std::string& lock_path) {
  const std::string path = SocketPathFor(lock_path);
  const std::optional<sockaddr_un> address = SocketAddress(path);
  if (!address) return;
  UniqueFd socket_fd(socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (!socket_fd.valid()) return;
  unlink(path.c_str());
  if (bind(socket_fd.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0 ||
      listen(socket_fd.get(), 4) != 0) {
    return;
  }
  socket_paths_.push_back(path);
  listeners_.push_back(std::move(socket_fd));
}

std::vector<int> LockFileInstance::ShowRequestSockets() const {
  std::vector<int> sockets;
  for (const UniqueFd& listener : listeners_) sockets.push_back(listener.get());
  return sockets;
}

bool LockFileInstance::TakeShowRequest(int socket) const {
  const UniqueFd connection(accept4(socket, nullptr, nullptr, SOCK_CLOEXEC));
  return connection.valid() && PeerIsThisUser(connection.get());
}

void LockFileInstance::AskOwnerToShow() {
  if (held_elsewhere_.empty()) return;
  const std::optional<sockaddr_un> address = SocketAddress(SocketPathFor(held_elsewhere_));
  if (!address) return;
  // The connection is the request; the holder hears it once it is made.
  const UniqueFd socket_fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!socket_fd.valid()) return;
  connect(socket_fd.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address);
}

}  // namespace velmorant
