#pragma once

#include <string_view>

namespace velmorant {

// The two messages start-up may show: an error icon, kept above all windows,
// one OK button, owned by the desktop.
class StartupMessages {
 public:
  virtual ~StartupMessages() = default;
  virtual void ShowError(std::u16string_view caption, std::u16string_view text) = 0;
};

}  // namespace velmorant
