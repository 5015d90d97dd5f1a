#include "platform/posix/executable_path.h"

#include <sys/stat.h>
#include <unistd.h>

#include <string_view>

namespace velmorant {
namespace {

std::string ReadExecutableLink() {
  // The link may name a path longer than any fixed buffer: grow until it fits.
  for (size_t size = 256; size <= (size_t{1} << 20); size *= 2) {
    std::string path(size, '\0');
    const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
    if (length <= 0) return {};
    if (static_cast<size_t>(length) < path.size()) {
      path.resize(static_cast<size_t>(length));
      return path;
    }
  }
  return {};
}

}  // namespace

std::string ProgramPathFromLink(std::string link) {
  // Once the program file is replaced (an upgrade), the kernel names the old
  // one "PATH (deleted)"; the user's program is at PATH again.
  constexpr std::string_view kDeleted = " (deleted)";
  struct stat info {};
  if (link.size() > kDeleted.size() && link.ends_with(kDeleted) &&
      lstat(link.c_str(), &info) != 0) {
    link.resize(link.size() - kDeleted.size());
  }
  return link;
}

const std::string& ExecutablePath() {
  static const std::string path = ProgramPathFromLink(ReadExecutableLink());
  return path;
}

}  // namespace velmorant
