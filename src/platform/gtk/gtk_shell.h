#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "dialogs/info_dialog.h"

namespace velmorant {

// Whether the text is an absolute https address with a host, in printable ASCII.
bool IsHttpsAddress(std::string_view uri);

// Opens web addresses with the desktop's default handler. Only https
// addresses get through: the dialog passes nothing else, and a file or
// program address must never reach the launcher.
class GioShell final : public Shell {
 public:
  using Launcher = std::function<void(const std::string& uri)>;

  GioShell();  // launches through GIO
  explicit GioShell(Launcher launcher) : launch_(std::move(launcher)) {}

  void OpenWebAddress(std::u16string_view address) override;

 private:
  Launcher launch_;
};

}  // namespace velmorant
