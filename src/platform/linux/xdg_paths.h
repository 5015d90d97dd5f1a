#pragma once

#include <string>
#include <string_view>

namespace velmorant {

// The user's configuration folder as the XDG base directory rules give it:
// `xdg_config_home` when it is an absolute path, else ".config" in the home
// folder. The home folder is `home` when that is an absolute path, else
// `passwd_home`. Empty when neither gives an absolute path. Null means unset.
std::string ConfigHomeFrom(const char* xdg_config_home, const char* home,
                           std::string_view passwd_home);

// ConfigHomeFrom over this process's environment and the user database.
std::string ConfigHome();

// Where the settings key is kept; empty when `config_home` is.
std::string SettingsFilePath(std::string_view config_home);

// The desktop entry that starts the program at log-on; empty when
// `config_home` is.
std::string AutoStartFilePath(std::string_view config_home);

}  // namespace velmorant
