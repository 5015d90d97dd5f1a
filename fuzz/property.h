#pragma once

// What a fuzzer does when a property it checks does not hold.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <variant>
#include <vector>

#include "common/utf8.h"
#include "platform/linux/reg_file.h"

namespace velmorant {

// An abort is what libFuzzer keeps a reproducer for.
[[noreturn]] inline void Fail(const std::string& what) {
  std::fprintf(stderr, "velmorant fuzz: property failed: %s\n", what.c_str());
  std::fflush(stderr);
  std::abort();
}

inline void Require(bool holds, const std::string& what) {
  if (!holds) Fail(what);
}

// One line naming a value and its type, for the message of a failure.
inline std::string Describe(const RegValue& value) {
  std::string out = "\"" + ToUtf8(value.name) + "\" = ";
  if (const auto* dword = std::get_if<uint32_t>(&value.data)) {
    out += "dword " + std::to_string(*dword);
  } else if (const auto* text = std::get_if<std::u16string>(&value.data)) {
    out += "sz of " + std::to_string(text->size()) + " units \"" + ToUtf8(*text) + "\"";
  } else {
    const auto& other = std::get<RegOtherValue>(value.data);
    out +=
        "type " + std::to_string(other.type) + ", " + std::to_string(other.bytes.size()) + " bytes";
  }
  return out;
}

// Where two key lists first part, for the message of a failure.
inline std::string FirstDifference(const std::vector<RegKey>& was, const std::vector<RegKey>& is) {
  for (std::size_t k = 0; k < was.size() || k < is.size(); ++k) {
    if (k >= was.size()) return "key added: [" + ToUtf8(is[k].path) + "]";
    if (k >= is.size()) return "key lost: [" + ToUtf8(was[k].path) + "]";
    if (was[k].path != is[k].path) {
      return "key [" + ToUtf8(was[k].path) + "] became [" + ToUtf8(is[k].path) + "]";
    }
    const auto& a = was[k].values;
    const auto& b = is[k].values;
    for (std::size_t v = 0; v < a.size() || v < b.size(); ++v) {
      const std::string in = " in [" + ToUtf8(was[k].path) + "]";
      if (v >= a.size()) return "value added" + in + ": " + Describe(b[v]);
      if (v >= b.size()) return "value lost" + in + ": " + Describe(a[v]);
      if (!(a[v] == b[v])) return "value" + in + " " + Describe(a[v]) + " became " + Describe(b[v]);
    }
  }
  return "none";
}

}  // namespace velmorant
