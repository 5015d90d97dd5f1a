#include "platform/linux/autostart_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>

#include "common/utf8.h"
#include "platform/linux/atomic_file.h"
#include "platform/linux/xdg_paths.h"
#include "platform/posix/executable_path.h"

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

// One quoted argument of Exec: inside the quotes ", `, $ and \ take a
// backslash; a lone % would start a field code.
std::string QuotedArgument(std::string_view text) {
  std::string argument = "\"";
  for (const char c : text) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') argument += '\\';
    if (c == '%') argument += '%';
    argument += c;
  }
  argument += '"';
  return argument;
}

// A string value's own escapes, applied on top of the quoting.
std::string StringValue(std::string_view text) {
  std::string value;
  for (const char c : text) {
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

// Strict UTF-8, as GLib's key file reader checks it: no overlong forms, no
// surrogates, nothing past U+10FFFF.
bool IsUtf8(std::string_view bytes) {
  size_t i = 0;
  while (i < bytes.size()) {
    const auto lead = static_cast<uint8_t>(bytes[i]);
    size_t length = 0;
    uint32_t code = 0;
    uint32_t least = 0;
    if (lead < 0x80) {
      ++i;
      continue;
    } else if ((lead & 0xE0) == 0xC0) {
      length = 2, code = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3, code = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4, code = lead & 0x07, least = 0x10000;
    } else {
      return false;
    }
    if (bytes.size() - i < length) return false;
    for (size_t k = 1; k < length; ++k) {
      const auto next = static_cast<uint8_t>(bytes[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += length;
  }
  return true;
}

}  // namespace

std::string ExecValue(std::u16string_view program_path) {
  const std::string path = ToUtf8(program_path);
  if (path.find('%') == std::string::npos) return StringValue(QuotedArgument(path));
  // The shell gets the path as its $0, so the path is never shell code.
  return StringValue("/bin/sh -c " + QuotedArgument("exec \"$0\"") + " " + QuotedArgument(path));
}

std::string AutoStartDesktopEntry(std::u16string_view command) {
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=Velmorant\n"
         "Comment=Analogue desktop clock\n"
         "Exec=" +
         ExecValue(Unquoted(command)) +
         "\n"
         "Icon=velmorant\n"
         "Terminal=false\n"
         "X-GNOME-Autostart-enabled=true\n";
}

AutoStartFile::AutoStartFile(std::string file_path, std::string program_path)
    : file_path_(std::move(file_path)), program_path_(std::move(program_path)) {}

AutoStartFile AutoStartFile::FromEnvironment() {
  return AutoStartFile(AutoStartFilePath(ConfigHome()), ExecutablePath());
}

bool AutoStartFile::Available() {
  if (IsUtf8(program_path_)) return true;
  if (!unavailable_told_) {
    std::fprintf(stderr,
                 "velmorant: start at log-on is unavailable: the program's path %s is not "
                 "UTF-8, which a desktop entry cannot name\n",
                 ToUtf8(ToUtf16(program_path_)).c_str());
    unavailable_told_ = true;
  }
  return false;
}

bool AutoStartFile::Set(std::u16string_view command) {
  // The path would reach the entry with its bad bytes replaced: a program
  // that does not exist.
  if (!Available()) return false;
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
