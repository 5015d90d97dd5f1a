#include "platform/linux/reg_file.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "common/utf8.h"

namespace velmorant {
namespace {

constexpr std::u16string_view kHeader = u"Windows Registry Editor Version 5.00";
constexpr std::u16string_view kOldHeader = u"REGEDIT4";
constexpr std::u16string_view kRootPrefix = u"HKEY_";
constexpr uint32_t kRegSz = 1;
constexpr uint32_t kRegBinary = 3;
constexpr uint32_t kRegDword = 4;
constexpr std::size_t kHexLineWidth = 76;

char16_t FoldChar(char16_t c) {
  return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

std::u16string Fold(std::u16string_view text) {
  std::u16string folded(text);
  std::transform(folded.begin(), folded.end(), folded.begin(), FoldChar);
  return folded;
}

bool StartsWithFolded(std::u16string_view text, std::u16string_view prefix) {
  return text.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), text.begin(),
                    [](char16_t a, char16_t b) { return FoldChar(a) == FoldChar(b); });
}

bool BreaksLine(char16_t c) {
  return c == u'\r' || c == u'\n' || c == u'\0';
}

bool FitsOnALine(std::u16string_view text) {
  return std::none_of(text.begin(), text.end(), BreaksLine);
}

bool IsBlank(char16_t c) {
  return c == u' ' || c == u'\t';
}

std::u16string_view TrimLeft(std::u16string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  return text;
}

std::u16string_view TrimRight(std::u16string_view text) {
  while (!text.empty() && (IsBlank(text.back()) || text.back() == u'\r')) text.remove_suffix(1);
  return text;
}

std::u16string_view Trim(std::u16string_view text) {
  return TrimLeft(TrimRight(text));
}

int HexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// Exactly `text`, between one and eight hex digits.
std::optional<uint32_t> ParseHex(std::u16string_view text) {
  if (text.empty() || text.size() > 8) return std::nullopt;
  uint32_t value = 0;
  for (const char16_t c : text) {
    const int digit = HexDigit(c);
    if (digit < 0) return std::nullopt;
    value = (value << 4) | static_cast<uint32_t>(digit);
  }
  return value;
}

// Comma-separated two-digit hex bytes; a trailing comma means the list was
// cut off.
std::optional<std::vector<uint8_t>> ParseBytes(std::u16string_view text) {
  std::vector<uint8_t> bytes;
  text = Trim(text);
  while (!text.empty()) {
    const std::optional<uint32_t> byte =
        text.size() >= 2 ? ParseHex(text.substr(0, 2)) : std::nullopt;
    if (!byte) return std::nullopt;
    bytes.push_back(static_cast<uint8_t>(*byte));
    text = TrimLeft(text.substr(2));
    if (text.empty()) break;
    if (text.front() != u',') return std::nullopt;
    text = TrimLeft(text.substr(1));
    if (text.empty()) return std::nullopt;
  }
  return bytes;
}

// Reads the quoted text at the front of `text` and moves past it. Only \\ and
// \" are escapes; any other backslash is kept, as in a hand-written path.
std::optional<std::u16string> ReadQuoted(std::u16string_view& text) {
  if (text.empty() || text.front() != u'"') return std::nullopt;
  text.remove_prefix(1);
  std::u16string out;
  while (!text.empty()) {
    const char16_t c = text.front();
    text.remove_prefix(1);
    if (c == u'"') return out;
    if (c == u'\\' && !text.empty() && (text.front() == u'\\' || text.front() == u'"')) {
      out += text.front();
      text.remove_prefix(1);
    } else {
      out += c;
    }
  }
  return std::nullopt;
}

// REG_SZ and REG_DWORD written as hex bytes are still those types.
RegData FromBytes(uint32_t type, std::vector<uint8_t> bytes) {
  if (type == kRegDword && bytes.size() == 4) {
    return uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 |
           uint32_t{bytes[3]} << 24;
  }
  if (type == kRegSz && bytes.size() % 2 == 0) {
    std::u16string text;
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
      const auto c = static_cast<char16_t>(bytes[i] | bytes[i + 1] << 8);
      if (c == u'\0') break;
      text += c;
    }
    return text;
  }
  return RegOtherValue{type, std::move(bytes)};
}

std::optional<std::u16string> DecodeText(std::string_view bytes) {
  if (bytes.size() > kMaxRegFileBytes) return std::nullopt;
  std::u16string text;
  if (bytes.starts_with("\xFF\xFE")) {
    bytes.remove_prefix(2);
    if (bytes.size() % 2 != 0) return std::nullopt;
    text.reserve(bytes.size() / 2);
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
      text += static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) |
                                    static_cast<uint8_t>(bytes[i + 1]) << 8);
    }
  } else {
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
    text = ToUtf16(bytes);
  }
  // No text file holds NUL; a binary one or UTF-16 without a mark does.
  if (text.find(u'\0') != std::u16string::npos) return std::nullopt;
  return text;
}

class Parser {
 public:
  explicit Parser(std::u16string_view text) : rest_(text) {}

  std::optional<RegDocument> Run() {
    std::u16string_view line;
    if (!NextLine(line)) return std::nullopt;
    line = TrimRight(line);
    if (line != kHeader && line != kOldHeader) return std::nullopt;
    while (NextLine(line)) {
      line = Trim(line);
      if (line.empty() || line.front() == u';') continue;
      const bool ok = line.front() == u'[' ? Section(line) : Value(line);
      if (!ok) return std::nullopt;
    }
    return std::move(document_);
  }

 private:
  enum class State { kBeforeAnyKey, kInKey, kInDeletedKey };

  bool NextLine(std::u16string_view& line) {
    if (at_end_) return false;
    const std::size_t end = rest_.find(u'\n');
    line = rest_.substr(0, end);
    if (end == std::u16string_view::npos) {
      at_end_ = true;
    } else {
      rest_.remove_prefix(end + 1);
    }
    return true;
  }

  bool Section(std::u16string_view line) {
    if (line.size() < 2 || line.back() != u']') return false;
    std::u16string_view path = line.substr(1, line.size() - 2);
    const bool deletes = !path.empty() && path.front() == u'-';
    if (deletes) path.remove_prefix(1);
    if (!StartsWithFolded(path, kRootPrefix) || !IsValidKeyPath(path)) return false;
    if (deletes) {
      document_.DeleteKey(path);
      state_ = State::kInDeletedKey;
    } else {
      document_.AddKey(path);
      key_ = path;
      state_ = State::kInKey;
    }
    return true;
  }

  bool Value(std::u16string_view line) {
    if (state_ == State::kBeforeAnyKey) return false;
    std::u16string name;
    if (line.front() == u'@') {
      line.remove_prefix(1);
    } else if (std::optional<std::u16string> quoted = ReadQuoted(line)) {
      name = std::move(*quoted);
    } else {
      return false;
    }
    line = TrimLeft(line);
    if (line.empty() || line.front() != u'=') return false;
    const std::u16string_view data = TrimLeft(line.substr(1));

    if (data == u"-") {
      if (state_ == State::kInKey) document_.DeleteValue(key_, name);
      return true;
    }
    std::optional<RegData> value = Data(data);
    if (!value) return false;
    // Values under a deleted key are read, so that a cut-off one is still
    // noticed, and then dropped, as regedit drops them.
    if (state_ == State::kInKey) document_.Set(key_, name, std::move(*value));
    return true;
  }

  std::optional<RegData> Data(std::u16string_view data) {
    if (!data.empty() && data.front() == u'"') {
      std::optional<std::u16string> text = ReadQuoted(data);
      if (!text || !data.empty()) return std::nullopt;
      return std::move(*text);
    }
    if (StartsWithFolded(data, u"dword:")) {
      data.remove_prefix(6);
      if (data.size() != 8) return std::nullopt;
      return ParseHex(data);
    }
    if (StartsWithFolded(data, u"hex")) return HexData(data.substr(3));
    return std::nullopt;
  }

  // After "hex": an optional "(type)", a colon, and bytes that may go on over
  // lines ending in a backslash.
  std::optional<RegData> HexData(std::u16string_view data) {
    uint32_t type = kRegBinary;
    if (data.starts_with(u'(')) {
      const std::size_t close = data.find(u')');
      if (close == std::u16string_view::npos) return std::nullopt;
      const std::optional<uint32_t> number = ParseHex(data.substr(1, close - 1));
      if (!number) return std::nullopt;
      type = *number;
      data.remove_prefix(close + 1);
    }
    if (!data.starts_with(u':')) return std::nullopt;
    std::u16string joined(data.substr(1));
    while (!joined.empty() && joined.back() == u'\\') {
      joined.pop_back();
      std::u16string_view next;
      if (!NextLine(next)) return std::nullopt;
      joined += Trim(next);
    }
    std::optional<std::vector<uint8_t>> bytes = ParseBytes(joined);
    if (!bytes) return std::nullopt;
    return FromBytes(type, std::move(*bytes));
  }

  std::u16string_view rest_;
  bool at_end_ = false;
  State state_ = State::kBeforeAnyKey;
  std::u16string key_;
  RegDocument document_;
};

std::u16string Quoted(std::u16string_view text) {
  std::u16string out = u"\"";
  for (const char16_t c : text) {
    if (c == u'\\' || c == u'"') out += u'\\';
    out += c;
  }
  out += u'"';
  return out;
}

void AppendHexByte(std::u16string& out, uint8_t byte) {
  static constexpr char16_t kDigits[] = u"0123456789abcdef";
  out += kDigits[byte >> 4];
  out += kDigits[byte & 0xF];
}

// Wrapped as regedit wraps long byte lists.
void AppendBytes(std::u16string& out, std::size_t line_start, uint32_t type,
                 const std::vector<uint8_t>& bytes) {
  if (type == kRegBinary) {
    out += u"hex:";
  } else {
    char number[16];
    std::snprintf(number, sizeof number, "hex(%x):", static_cast<unsigned>(type));
    out += ToUtf16(number);
  }
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i > 0) {
      out += u',';
      if (out.size() - line_start > kHexLineWidth) {
        out += u"\\\r\n  ";
        line_start = out.size() - 2;
      }
    }
    AppendHexByte(out, bytes[i]);
  }
}

// A line end inside a quoted text would cut the line, so such text is
// written as REG_SZ bytes.
std::vector<uint8_t> Utf16LeBytes(std::u16string_view text) {
  std::vector<uint8_t> bytes;
  for (const char16_t c : text) {
    bytes.push_back(static_cast<uint8_t>(c & 0xFF));
    bytes.push_back(static_cast<uint8_t>(c >> 8));
  }
  bytes.push_back(0);
  bytes.push_back(0);
  return bytes;
}

void AppendValue(std::u16string& out, const RegValue& value) {
  const std::size_t line_start = out.size();
  out += value.name.empty() ? u"@" : Quoted(value.name);
  out += u'=';
  if (const auto* dword = std::get_if<uint32_t>(&value.data)) {
    char text[16];
    std::snprintf(text, sizeof text, "dword:%08x", static_cast<unsigned>(*dword));
    out += ToUtf16(text);
  } else if (const auto* text = std::get_if<std::u16string>(&value.data)) {
    if (FitsOnALine(*text)) {
      out += Quoted(*text);
    } else {
      AppendBytes(out, line_start, kRegSz, Utf16LeBytes(*text));
    }
  } else {
    const auto& other = std::get<RegOtherValue>(value.data);
    AppendBytes(out, line_start, other.type, other.bytes);
  }
  out += u"\r\n";
}

}  // namespace

bool IsValidKeyPath(std::u16string_view path) {
  if (path.empty() || path.front() == u'\\' || path.back() == u'\\') return false;
  if (path.find(u"\\\\") != std::u16string_view::npos) return false;
  return FitsOnALine(path);
}

bool RegDocument::KeyExists(std::u16string_view path) const {
  const std::u16string folded = Fold(path);
  if (keys_.contains(folded)) return true;
  const std::u16string below = folded + u'\\';
  const auto next = keys_.lower_bound(below);
  return next != keys_.end() && next->first.starts_with(below);
}

bool RegDocument::AddKey(std::u16string_view path) {
  if (!IsValidKeyPath(path)) return false;
  AddValidKey(path);
  return true;
}

RegDocument::Key& RegDocument::AddValidKey(std::u16string_view path) {
  const auto [key, added] = keys_.try_emplace(Fold(path));
  if (added) {
    key->second.order = next_order_++;
    key->second.path = path;
  }
  return key->second;
}

bool RegDocument::DeleteKey(std::u16string_view path) {
  const std::u16string folded = Fold(path);
  const std::size_t removed = keys_.erase(folded);
  const std::u16string below = folded + u'\\';
  auto first = keys_.lower_bound(below);
  auto last = first;
  while (last != keys_.end() && last->first.starts_with(below)) ++last;
  const bool removed_below = first != last;
  keys_.erase(first, last);
  return removed > 0 || removed_below;
}

const RegData* RegDocument::Find(std::u16string_view path, std::u16string_view name) const {
  const auto key = keys_.find(Fold(path));
  if (key == keys_.end()) return nullptr;
  const auto value = key->second.values.find(Fold(name));
  return value == key->second.values.end() ? nullptr : &value->second.value.data;
}

bool RegDocument::Set(std::u16string_view path, std::u16string_view name, RegData data) {
  if (!IsValidKeyPath(path) || !FitsOnALine(name)) return false;
  Key& key = AddValidKey(path);
  const auto [value, added] = key.values.try_emplace(Fold(name));
  if (added) {
    value->second.order = next_order_++;
    value->second.value.name = name;
  }
  value->second.value.data = std::move(data);
  return true;
}

bool RegDocument::DeleteValue(std::u16string_view path, std::u16string_view name) {
  const auto key = keys_.find(Fold(path));
  return key != keys_.end() && key->second.values.erase(Fold(name)) > 0;
}

std::vector<RegKey> RegDocument::Keys() const {
  std::vector<const Key*> keys;
  for (const auto& entry : keys_) keys.push_back(&entry.second);
  std::sort(keys.begin(), keys.end(),
            [](const Key* a, const Key* b) { return a->order < b->order; });

  std::vector<RegKey> out;
  out.reserve(keys.size());
  for (const Key* key : keys) {
    std::vector<const Value*> values;
    for (const auto& entry : key->values) values.push_back(&entry.second);
    std::sort(values.begin(), values.end(),
              [](const Value* a, const Value* b) { return a->order < b->order; });
    RegKey& copy = out.emplace_back(RegKey{key->path, {}});
    for (const Value* value : values) copy.values.push_back(value->value);
  }
  return out;
}

std::optional<RegDocument> ParseRegFile(std::string_view bytes) {
  const std::optional<std::u16string> text = DecodeText(bytes);
  if (!text) return std::nullopt;
  return Parser(*text).Run();
}

std::string FormatRegFile(const RegDocument& document) {
  std::u16string out(kHeader);
  out += u"\r\n";
  for (const RegKey& key : document.Keys()) {
    out += u"\r\n[";
    out += key.path;
    out += u"]\r\n";
    for (const RegValue& value : key.values) AppendValue(out, value);
  }
  out += u"\r\n";
  return ToUtf8(out);
}

}  // namespace velmorant
