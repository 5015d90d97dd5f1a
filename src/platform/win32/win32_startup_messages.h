#pragma once

#include "app/ports/startup_messages.h"

namespace velmorant {

// A message box owned by the desktop window, with the error icon, above all
// windows.
class Win32StartupMessages final : public StartupMessages {
 public:
  void ShowError(std::u16string_view caption, std::u16string_view text) override;
};

}  // namespace velmorant
