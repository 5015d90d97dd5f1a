/*
 * Checks how the config folder is chosen from XDG_CONFIG_HOME, HOME and the password entry's home,
 * and which file paths are built on it. A table drives the pure function with given values; a
 * second test changes the real environment through a scoped guard, so later tests find it as it
 * was.
 */
#include "platform/linux/xdg_paths.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>

namespace velmorant {
namespace {

TEST(XdgPaths, PicksTheConfigFolderFromTheEnvironment) {
  const struct {
    const char* xdg_config_home;
    const char* home;
    std::string_view passwd_home;
    std::string_view expected;
  } cases[] = {
      {"/xdg", "/home/u", "/pw", "/xdg"},
      {"/xdg/", "/home/u", "/pw", "/xdg"},
      {"relative/xdg", "/home/u", "/pw", "/home/u/.config"},
      {"", "/home/u/", "/pw", "/home/u/.config"},
      {nullptr, "/home/u", "/pw", "/home/u/.config"},
      {nullptr, nullptr, "/pw", "/pw/.config"},
      {nullptr, "", "/pw", "/pw/.config"},
      {nullptr, "home/u", "/pw", "/pw/.config"},
      {nullptr, "/", "", "/.config"},
      {nullptr, nullptr, "", ""},
  };
  for (const auto& c : cases) {
    // An entry must be absolute to count: "relative/xdg" is passed over for "/home/u" and gives
    // "/home/u/.config". With no usable entry the result is empty.
    EXPECT_EQ(ConfigHomeFrom(c.xdg_config_home, c.home, c.passwd_home), c.expected)
        << (c.xdg_config_home ? c.xdg_config_home : "(unset)") << " "
        << (c.home ? c.home : "(unset)") << " " << c.passwd_home;
  }
  EXPECT_EQ(SettingsFilePath("/xdg"), "/xdg/Brontavellicor/Velmorant.reg");
  EXPECT_EQ(AutoStartFilePath("/xdg"), "/xdg/autostart/velmorant.desktop");
  EXPECT_EQ(SettingsFilePath(""), "");
  EXPECT_EQ(AutoStartFilePath(""), "");
}

// Sets a variable for one test and puts the old value back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // Copied into a string because the setenv or unsetenv below may invalidate the pointer getenv
    // returned.
    if (const char* old = getenv(name)) old_ = old;
    value ? setenv(name, value, 1) : unsetenv(name);
  }
  ~ScopedEnv() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(XdgPaths, ReadsTheProcessEnvironment) {
  {
    const ScopedEnv xdg("XDG_CONFIG_HOME", "/xdg");
    EXPECT_EQ(ConfigHome(), "/xdg");
  }
  // With both variables unset, only the password entry is left to supply the home.
  const ScopedEnv xdg("XDG_CONFIG_HOME", nullptr);
  const ScopedEnv home("HOME", nullptr);
  EXPECT_TRUE(ConfigHome().starts_with('/'));
  EXPECT_TRUE(ConfigHome().ends_with("/.config"));
}

}  // namespace
}  // namespace velmorant
