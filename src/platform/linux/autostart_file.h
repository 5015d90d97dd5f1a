#pragma once

#include <string>
#include <string_view>

#include "app/ports/auto_start_entry.h"

namespace velmorant {

// The program's path as one argument of a desktop entry's Exec key, escaped
// for the key's quoting rules and then for its string value rules.
std::string ExecArgument(std::u16string_view program_path);

// The desktop entry that starts `command`, the program's path in double
// quotes, when the user logs on.
std::string AutoStartDesktopEntry(std::u16string_view command);

// A desktop entry in the user's autostart folder. When the entry is a symbolic
// link, Set replaces the file it leads to and keeps the link; a failure is
// told once on standard error.
class AutoStartFile final : public AutoStartEntry {
 public:
  // An empty `file_path` leaves nowhere to write: Set fails.
  explicit AutoStartFile(std::string file_path);

  // velmorant.desktop in the user's configuration folder.
  static AutoStartFile FromEnvironment();

  bool Set(std::u16string_view command) override;
  bool Remove() override;

  const std::string& file_path() const { return file_path_; }

 private:
  std::string file_path_;
  bool failure_told_ = false;
};

}  // namespace velmorant
