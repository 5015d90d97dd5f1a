#pragma once

// The text format of registry exports (.reg files), which keeps the
// program's settings on systems without a registry and lets a user carry a
// key between such a system and Windows.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace velmorant {

// Anything past this is not a file this program wrote or a user edited; it is
// not read. A save that would write more is refused, so that the program never
// writes a file it cannot read back whole.
inline constexpr std::size_t kMaxRegFileBytes = std::size_t{4} << 20;
// A file in UTF-8 is read up to a third of that: written in UTF-16 each of
// its bytes may take two, and a line that ends in LF alone gains a CR, so
// whatever is read of it can be saved.
inline constexpr std::size_t kMaxUtf8RegFileBytes = kMaxRegFileBytes / 3;

// A value of a type other than REG_DWORD and REG_SZ, kept as its bytes so
// that it is written back as it was read.
struct RegOtherValue {
  uint32_t type = 0;  // the registry's type number: 2 REG_EXPAND_SZ, 3 REG_BINARY, 7 ...
  std::vector<uint8_t> bytes;
  friend bool operator==(const RegOtherValue&, const RegOtherValue&) = default;
};

// REG_DWORD, REG_SZ or another type. A REG_SZ text keeps any NUL inside it,
// so that its bytes are written back as they were read.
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

// Key paths and value names compare without regard to ASCII case; this is the
// form in which they compare.
std::u16string FoldCase(std::u16string_view text);

// Keys and their values. Paths and names match without regard to ASCII case,
// as in the registry, and keep the spelling they were first given. Keys and
// values keep the order in which they were added. Comment lines read from a
// file stay with the key or value they stood before, so that a hand-edited
// file keeps its notes when it is written again.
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
  friend class RegFileParser;
  friend std::string FormatRegFile(const RegDocument& document);

  using Comments = std::vector<std::u16string>;
  struct Value {
    uint64_t order;
    RegValue value;
    Comments comments;  // the comment lines just before it
  };
  struct Key {
    uint64_t order;
    std::u16string path;
    std::map<std::u16string, Value> values;  // by folded name
    Comments comments;                       // the comment lines just before its section
  };

  Key& AddValidKey(std::u16string_view path);
  Value& SetIn(Key& key, std::u16string_view name, RegData data);
  std::vector<const Key*> OrderedKeys() const;
  static std::vector<const Value*> OrderedValues(const Key& key);

  std::map<std::u16string, Key> keys_;  // by folded path
  Comments trailing_comments_;          // after the last value
  uint64_t next_order_ = 0;
};

struct RegFileContent {
  RegDocument document;
  // Lines that could not be read. A bad value line costs that value; a bad
  // section line, the values under it; a missing header, a line that is not
  // text in the file's encoding, and a cut-off end count too.
  std::size_t skipped_lines = 0;
  // The file was larger than is read: its end was left unread.
  bool cut = false;
};

// Reads every line it can; a line starting with ';' is a comment. Takes UTF-16LE with or without a byte order mark
// (without one, it is known by its header line), UTF-8 with or without one;
// CR LF, LF or CR line ends; the version 5 header or REGEDIT4. Only the first
// kMaxRegFileBytes (kMaxUtf8RegFileBytes in UTF-8) are read.
RegFileContent ParseRegFile(std::string_view bytes);

// The document as regedit exports it: UTF-16LE with a byte order mark, the
// version 5 header, CR LF line ends, keys and values in their order, a blank
// line at the end. A text that a quoted string cannot hold (a line break, a
// NUL, an unpaired surrogate, which would not be valid UTF-16) is written as
// its REG_SZ bytes, hex(1), and read back exactly.
std::string FormatRegFile(const RegDocument& document);

}  // namespace velmorant
