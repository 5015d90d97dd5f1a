/*
 * Builds the paths of the user's files from the environment, with the user database as fallback.
 * ConfigHome gathers the inputs and ConfigHomeFrom chooses among them by its arguments alone. An
 * empty string stands for no folder, and Under passes it on, so the file paths come out empty too.
 */
#include "platform/linux/xdg_paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace velmorant {
namespace {

bool IsAbsolute(const char* path) {
  return path != nullptr && path[0] == '/';
}

// A lone slash stays, so the root remains a path: "/home/a//" gives "/home/a" and "///" gives "/".
std::string WithoutTrailingSlashes(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  return std::string(path);
}

std::string PasswdHome() {
  const long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf gives -1 when it has no size to suggest.
  std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
      found->pw_dir == nullptr) {
    return {};
  }
  // pw_dir points into buffer, so it is copied out before buffer goes.
  return found->pw_dir;
}

std::string Under(std::string_view config_home, std::string_view relative) {
  if (config_home.empty()) return {};
  std::string path(config_home);
  // The root already ends in a slash: "/" and ".config" give "/.config".
  if (path.back() != '/') path += '/';
  path += relative;
  return path;
}

}  // namespace

std::string ConfigHomeFrom(const char* xdg_config_home, const char* home,
                           std::string_view passwd_home) {
  if (IsAbsolute(xdg_config_home)) return WithoutTrailingSlashes(xdg_config_home);
  std::string base;
  if (IsAbsolute(home)) {
    base = WithoutTrailingSlashes(home);
  } else if (passwd_home.starts_with('/')) {
    base = WithoutTrailingSlashes(passwd_home);
  } else {
    return {};
  }
  return Under(base, ".config");
}

std::string ConfigHome() {
  const char* home = std::getenv("HOME");
  return ConfigHomeFrom(std::getenv("XDG_CONFIG_HOME"), home,
                        IsAbsolute(home) ? std::string() : PasswdHome());
}

std::string SettingsFilePath(std::string_view config_home) {
  return Under(config_home, "Brontavellicor/Velmorant.reg");
}

std::string AutoStartFilePath(std::string_view config_home) {
  return Under(config_home, "autostart/velmorant.desktop");
}

}  // namespace velmorant
