#pragma once

#include <string>
#include <string_view>

namespace velmorant {

// The program keeps its text in UTF-16; the terminal and the toolkits speak
// UTF-8. An unpaired surrogate becomes U+FFFD rather than invalid output.
std::string ToUtf8(std::u16string_view text);

// Malformed UTF-8 sequences become U+FFFD.
std::u16string ToUtf16(std::string_view text);

}  // namespace velmorant
