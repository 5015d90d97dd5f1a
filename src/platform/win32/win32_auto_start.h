#pragma once

#include <windows.h>

#include "app/ports/auto_start_entry.h"

namespace velmorant {

inline constexpr std::u16string_view kRunKeyPath =
    u"\\Software\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr std::u16string_view kRunValueName = u"Velmorant";

// The value "Velmorant" of the current user's Run key.
class Win32AutoStart final : public AutoStartEntry {
 public:
  explicit Win32AutoStart(HKEY root = HKEY_CURRENT_USER) : root_(root) {}
  bool Set(std::u16string_view command) override;
  bool Remove() override;

 private:
  HKEY root_;
};

}  // namespace velmorant
