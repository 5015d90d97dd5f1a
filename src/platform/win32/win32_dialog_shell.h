#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <string_view>

#include "dialogs/info_dialog.h"

namespace velmorant::win32_dialog {

// Whether the text is an absolute https address with a host, in printable ASCII.
bool IsHttpsAddress(std::u16string_view address);

// Opens web addresses in the user's browser through the shell's "open" verb,
// owned by a dialog. Only https addresses get through: the dialog passes
// nothing else, and a file or a program must never reach ShellExecuteW.
class WebShell final : public Shell {
 public:
  using Launcher = std::function<void(HWND owner, const std::wstring& address)>;

  WebShell();  // launches through ShellExecuteW
  explicit WebShell(Launcher launcher) : launch_(std::move(launcher)) {}

  void SetOwner(HWND owner) { owner_ = owner; }
  void OpenWebAddress(std::u16string_view address) override;

 private:
  Launcher launch_;
  HWND owner_ = nullptr;
};

}  // namespace velmorant::win32_dialog
