#pragma once

#include <string>
#include <string_view>

#include "app/ports/auto_start_entry.h"

namespace velmorant {

// The Exec key's value that starts the program at `program_path`: the path
// quoted as the key's arguments are, then escaped as its string values are.
// A path with a % runs through /bin/sh, because launchers look for the
// program before they turn %% back into %.
std::string ExecValue(std::u16string_view program_path);

// The desktop entry that starts `command`, the program's path in double
// quotes, when the user logs on.
std::string AutoStartDesktopEntry(std::u16string_view command);

// A desktop entry in the user's autostart folder. When the entry is a symbolic
// link, Set replaces the file it leads to and keeps the link; a failure is
// told once on standard error. A program whose path is not UTF-8 cannot be
// named in an entry: then the entry is unavailable, which is told once, and
// Set writes nothing.
class AutoStartFile final : public AutoStartEntry {
 public:
  // An empty `file_path` leaves nowhere to write: Set fails. `program_path`
  // is the program's path as the system gives it, in bytes.
  explicit AutoStartFile(std::string file_path, std::string program_path = {});

  // velmorant.desktop in the user's configuration folder, for this program.
  static AutoStartFile FromEnvironment();

  bool Available() override;
  bool Set(std::u16string_view command) override;
  bool Remove() override;

  const std::string& file_path() const { return file_path_; }

 private:
  std::string file_path_;
  std::string program_path_;
  bool failure_told_ = false;
  bool unavailable_told_ = false;
};

}  // namespace velmorant
