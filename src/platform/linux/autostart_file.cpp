#include "platform/linux/autostart_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "common/utf8.h"
#include "platform/linux/atomic_file.h"
#include "platform/linux/xdg_paths.h"

namespace velmorant {
namespace {

// Desktop entries are read by the session, not only by the user.
constexpr mode_t kFileMode = 0644;

std::u16string_view Unquoted(std::u16string_view command) {
  if (command.size() >= 2 && command.front() == u'"' && command.back() == u'"') {
    command.remove_prefix(1);
    command.remove_suffix(1);
  }
  return command;
}

}  // namespace

std::string ExecArgument(std::u16string_view program_path) {
  // Inside a quoted argument ", `, $ and \ take a backslash; a lone % would
  // start a field code.
  std::string argument = "\"";
  for (const char c : ToUtf8(program_path)) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') argument += '\\';
    if (c == '%') argument += '%';
    argument += c;
  }
  argument += '"';

  // Exec is a string value, whose own escapes apply on top.
  std::string value;
  for (const char c : argument) {
    switch (c) {
      case '\\':
        value += "\\\\";
        break;
      case '\n':
        value += "\\n";
        break;
      case '\r':
        value += "\\r";
        break;
      case '\t':
        value += "\\t";
        break;
      default:
        value += c;
    }
  }
  return value;
}

std::string AutoStartDesktopEntry(std::u16string_view command) {
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=Velmorant\n"
         "Comment=Analogue desktop clock\n"
         "Exec=" +
         ExecArgument(Unquoted(command)) +
         "\n"
         "Icon=velmorant\n"
         "Terminal=false\n"
         "X-GNOME-Autostart-enabled=true\n";
}

AutoStartFile::AutoStartFile(std::string file_path) : file_path_(std::move(file_path)) {}

AutoStartFile AutoStartFile::FromEnvironment() {
  return AutoStartFile(AutoStartFilePath(ConfigHome()));
}

bool AutoStartFile::Set(std::u16string_view command) {
  if (WriteFileAtomically(file_path_, AutoStartDesktopEntry(command), kFileMode)) return true;
  const int error = errno;
  if (!file_path_.empty() && !failure_told_) {
    std::fprintf(stderr, "velmorant: the autostart entry %s cannot be written: %s\n",
                 file_path_.c_str(), std::strerror(error));
    failure_told_ = true;
  }
  return false;
}

bool AutoStartFile::Remove() {
  if (file_path_.empty()) return true;
  return unlink(file_path_.c_str()) == 0 || errno == ENOENT;
}

}  // namespace velmorant
