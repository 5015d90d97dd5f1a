#pragma once

// The text format of registry exports (.reg files), which keeps the
// program's settings on systems without a registry and lets a user carry a
// key between such a system and Windows.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace velmorant {

// Anything larger is not a file this program wrote or a user edited.
inline constexpr std::size_t kMaxRegFileBytes = std::size_t{1} << 20;

// A value of a type other than REG_DWORD and REG_SZ, kept as its bytes so
// that it is written back as it was read.
struct RegOtherValue {
  uint32_t type = 0;  // the registry's type number: 2 REG_EXPAND_SZ, 3 REG_BINARY, 7 ...
  std::vector<uint8_t> bytes;
  friend bool operator==(const RegOtherValue&, const RegOtherValue&) = default;
};

// REG_DWORD, REG_SZ or another type.
using RegData = std::variant<uint32_t, std::u16string, RegOtherValue>;

struct RegValue {
  std::u16string name;  // empty for the key's default value, "@" in the file
  RegData data;
  friend bool operator==(const RegValue&, const RegValue&) = default;
};

struct RegKey {
  std::u16string path;  // from the root key: "HKEY_CURRENT_USER\Software\..."
  std::vector<RegValue> values;
  friend bool operator==(const RegKey&, const RegKey&) = default;
};

// True for a path of non-empty parts joined by backslashes, none holding a
// character that would break the line it is written on.
bool IsValidKeyPath(std::u16string_view path);

// Keys and their values. Paths and names match without regard to ASCII case,
// as in the registry, and keep the spelling they were first given. Keys and
// values keep the order in which they were added.
class RegDocument {
 public:
  // A key exists when it was added or a key below it was.
  bool KeyExists(std::u16string_view path) const;
  // False when the path is not valid.
  bool AddKey(std::u16string_view path);
  // Removes the key and every key below it; false when there was none.
  bool DeleteKey(std::u16string_view path);

  // Null when the key or the value is absent.
  const RegData* Find(std::u16string_view path, std::u16string_view name) const;
  // Adds the key if needed. A value that exists keeps its place. False when
  // the path or the name cannot be written to a file.
  bool Set(std::u16string_view path, std::u16string_view name, RegData data);
  // False when there was no such value.
  bool DeleteValue(std::u16string_view path, std::u16string_view name);

  std::vector<RegKey> Keys() const;

 private:
  struct Value {
    uint64_t order;
    RegValue value;
  };
  struct Key {
    uint64_t order;
    std::u16string path;
    std::map<std::u16string, Value> values;  // by folded name
  };

  Key& AddValidKey(std::u16string_view path);

  std::map<std::u16string, Key> keys_;  // by folded path
  uint64_t next_order_ = 0;
};

// Nullopt when the bytes are not a complete registry export: an unknown
// header, a line that is not a section, value or comment, a value before any
// section, a cut-off value, or more than kMaxRegFileBytes. Reads UTF-8 with or
// without a byte order mark and UTF-16LE with one; CR LF or LF line ends.
std::optional<RegDocument> ParseRegFile(std::string_view bytes);

// The document as regedit writes it, but in UTF-8 without a byte order mark:
// the version 5 header, CR LF line ends, keys and values in their order.
std::string FormatRegFile(const RegDocument& document);

}  // namespace velmorant
