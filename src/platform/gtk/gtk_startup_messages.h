#pragma once

#include "app/ports/startup_messages.h"

namespace velmorant {

// The start-up refusals as modal error dialogs kept above other windows.
class GtkStartupMessages final : public StartupMessages {
 public:
  void ShowError(std::u16string_view caption, std::u16string_view text) override;
};

}  // namespace velmorant
