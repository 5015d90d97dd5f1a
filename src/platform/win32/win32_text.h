#pragma once

#include <string>
#include <string_view>

namespace velmorant {

// wchar_t is UTF-16 on Windows, as is the program's own text: the views are
// the same code units under another type.
static_assert(sizeof(wchar_t) == sizeof(char16_t));

inline std::wstring Wide(std::u16string_view text) {
  return {reinterpret_cast<const wchar_t*>(text.data()), text.size()};
}

inline std::u16string FromWide(std::wstring_view text) {
  return {reinterpret_cast<const char16_t*>(text.data()), text.size()};
}

}  // namespace velmorant
