#pragma once

#include <string>
#include <string_view>

#include "common/utf8.h"

namespace velmorant {

// Text for GTK: UTF-8, with the core's CR LF line breaks as plain line feeds
// (GTK would draw the carriage return as a box).
inline std::string GtkText(std::u16string_view text) {
  std::string utf8 = ToUtf8(text);
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size(); ++i) {
    if (utf8[i] == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n') continue;
    out += utf8[i];
  }
  return out;
}

}  // namespace velmorant
