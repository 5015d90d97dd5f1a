#pragma once

#include <string>
#include <vector>

namespace velmorant {

// The lines of a text whose lines are separated by CR LF.
inline std::vector<std::u16string> SplitCrLf(const std::u16string& text) {
  std::vector<std::u16string> lines;
  size_t start = 0;
  for (size_t at; (at = text.find(u"\r\n", start)) != std::u16string::npos; start = at + 2) {
    lines.push_back(text.substr(start, at - start));
  }
  lines.push_back(text.substr(start));
  return lines;
}

}  // namespace velmorant
