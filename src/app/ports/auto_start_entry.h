#pragma once

#include <string_view>

namespace velmorant {

// The entry that starts the program when the user logs on: a value of the
// Run key on Windows, an autostart file on Linux.
class AutoStartEntry {
 public:
  virtual ~AutoStartEntry() = default;
  // False when no entry could start this program (the desktop layer tells
  // why); the user's choice is then kept but not acted on.
  virtual bool Available() { return true; }
  // `command` is the program's path in double quotes.
  virtual bool Set(std::u16string_view command) = 0;
  // Removing an absent entry is no error.
  virtual bool Remove() = 0;
};

}  // namespace velmorant
