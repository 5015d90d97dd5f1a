#include "platform/win32/win32_dialog_shell.h"

#include <shellapi.h>

#include <algorithm>

#include "platform/win32/win32_handles.h"
#include "platform/win32/win32_text.h"

namespace velmorant::win32_dialog {
namespace {

constexpr std::u16string_view kScheme = u"https://";

char16_t LowerAscii(char16_t c) {
  return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

// Nothing is reported: a browser that does not start leaves the dialog as it was.
void LaunchWithShell(HWND owner, const std::wstring& address) {
  ShellExecuteW(owner, L"open", address.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

}  // namespace

bool IsHttpsAddress(std::u16string_view address) {
  const bool printable =
      std::all_of(address.begin(), address.end(), [](char16_t c) { return c > u' ' && c < 0x7F; });
  if (!printable || address.size() <= kScheme.size()) return false;
  for (size_t i = 0; i < kScheme.size(); ++i) {
    if (LowerAscii(address[i]) != kScheme[i]) return false;
  }
  const std::u16string_view rest = address.substr(kScheme.size());
  const std::u16string_view host = rest.substr(0, rest.find_first_of(u"/?#"));
  // Credentials before an '@' would let the text name another host than it shows.
  return !host.empty() && host.find(u'@') == std::u16string_view::npos && host.front() != u':' &&
         host.front() != u'.';
}

WebShell::WebShell() : launch_(LaunchWithShell) {}

void WebShell::OpenWebAddress(std::u16string_view address) {
  if (IsHttpsAddress(address)) launch_(owner_, Wide(address));
}

}  // namespace velmorant::win32_dialog
