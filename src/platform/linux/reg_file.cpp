#include "platform/linux/reg_file.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <utility>

#include "common/utf8.h"

namespace velmorant {
namespace {

constexpr std::u16string_view kHeader = u"Windows Registry Editor Version 5.00";
constexpr std::u16string_view kOldHeader = u"REGEDIT4";
constexpr std::u16string_view kRootPrefix = u"HKEY_";
constexpr std::string_view kUtf16Mark = "\xFF\xFE";
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr uint32_t kRegSz = 1;
constexpr uint32_t kRegBinary = 3;
constexpr uint32_t kRegDword = 4;
constexpr std::size_t kHexLineWidth = 76;

// Added to a line that is not text in the file's encoding, or that the end
// of what is read cut off; a line holding it is never read.
constexpr char16_t kNotText = u'\0';

char16_t FoldChar(char16_t c) {
  return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

std::u16string Fold(std::u16string_view text) {
  return FoldCase(text);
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

bool IsHighSurrogate(char16_t c) {
  return c >= 0xD800 && c <= 0xDBFF;
}

bool IsLowSurrogate(char16_t c) {
  return c >= 0xDC00 && c <= 0xDFFF;
}

bool HasUnpairedSurrogate(std::u16string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      ++i;
    } else if (IsHighSurrogate(text[i]) || IsLowSurrogate(text[i])) {
      return true;
    }
  }
  return false;
}

bool IsBlank(char16_t c) {
  return c == u' ' || c == u'\t';
}

std::u16string_view TrimLeft(std::u16string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  return text;
}

std::u16string_view TrimRight(std::u16string_view text) {
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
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

// What a line carrying on a byte list may hold.
bool IsByteListPart(std::u16string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char16_t c) {
    return HexDigit(c) >= 0 || c == u',' || c == u'\\' || IsBlank(c);
  });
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

// REG_SZ and REG_DWORD written as hex bytes are still those types. A REG_SZ
// loses only its terminating NUL, so that its bytes can be written back.
RegData FromBytes(uint32_t type, std::vector<uint8_t> bytes) {
  if (type == kRegDword && bytes.size() == 4) {
    return uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 |
           uint32_t{bytes[3]} << 24;
  }
  if (type == kRegSz && bytes.size() % 2 == 0) {
    std::u16string text;
    text.reserve(bytes.size() / 2);
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
      text += static_cast<char16_t>(bytes[i] | bytes[i + 1] << 8);
    }
    if (!text.empty() && text.back() == u'\0') text.pop_back();
    return text;
  }
  return RegOtherValue{type, std::move(bytes)};
}

std::u16string DecodeUtf16Le(std::string_view bytes) {
  std::u16string text;
  text.reserve(bytes.size() / 2 + 1);
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    text += static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) |
                                  static_cast<uint8_t>(bytes[i + 1]) << 8);
  }
  // A byte left over is half a character: the last line was cut.
  if (bytes.size() % 2 != 0) text += kNotText;
  return text;
}

// Line by line when there is a stray byte, so that it costs only its own line.
std::u16string DecodeUtf8(std::string_view bytes) {
  std::u16string text = ToUtf16(bytes);
  if (text.find(u'\xFFFD') == std::u16string::npos) return text;
  text.clear();
  while (true) {
    const std::size_t end = bytes.find_first_of("\r\n");
    const std::string_view line = bytes.substr(0, end);
    const std::u16string decoded = ToUtf16(line);
    // A malformed sequence decodes to U+FFFD, which would change the value
    // without a trace.
    text += decoded;
    if (decoded.find(u'\xFFFD') != std::u16string::npos && ToUtf8(decoded) != line) {
      text += kNotText;
    }
    if (end == std::string_view::npos) break;
    text += static_cast<char16_t>(bytes[end]);
    bytes.remove_prefix(end + 1);
  }
  return text;
}

// Without a byte order mark only a header line in UTF-16LE, as a tool that
// drops the mark writes it, makes the file UTF-16: a count of NULs would let
// one stray byte in UTF-8 text turn every line into nonsense.
bool StartsWithUtf16LeHeader(std::string_view bytes) {
  std::size_t i = 0;
  while (i + 1 < bytes.size() && bytes[i + 1] == '\0' &&
         (bytes[i] == '\r' || bytes[i] == '\n' || bytes[i] == ' ' || bytes[i] == '\t')) {
    i += 2;
  }
  for (const std::u16string_view header : {kHeader, kOldHeader}) {
    std::string encoded;
    for (const char16_t c : header) {
      encoded += static_cast<char>(c);
      encoded += '\0';
    }
    if (bytes.substr(i).starts_with(encoded)) return true;
  }
  return false;
}

// `cut` tells whether the end of the file was left unread.
std::u16string DecodeText(std::string_view bytes, bool& cut) {
  const bool utf16 = bytes.starts_with(kUtf16Mark) || StartsWithUtf16LeHeader(bytes);
  const std::size_t limit = utf16 ? kMaxRegFileBytes : kMaxUtf8RegFileBytes;
  cut = bytes.size() > limit;
  bytes = bytes.substr(0, limit);
  std::u16string text;
  if (bytes.starts_with(kUtf16Mark)) {
    text = DecodeUtf16Le(bytes.substr(kUtf16Mark.size()));
  } else if (utf16) {
    text = DecodeUtf16Le(bytes);
  } else if (bytes.starts_with(kUtf8Mark)) {
    text = DecodeUtf8(bytes.substr(kUtf8Mark.size()));
  } else {
    text = DecodeUtf8(bytes);
  }
  // The last line read may be the start of a longer one.
  if (cut) text += kNotText;
  return text;
}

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

// The REG_SZ bytes of `text`, terminating NUL included.
std::vector<uint8_t> Utf16LeBytes(std::u16string_view text) {
  std::vector<uint8_t> bytes;
  bytes.reserve(text.size() * 2 + 2);
  for (const char16_t c : text) {
    bytes.push_back(static_cast<uint8_t>(c & 0xFF));
    bytes.push_back(static_cast<uint8_t>(c >> 8));
  }
  bytes.push_back(0);
  bytes.push_back(0);
  return bytes;
}

// A line end or NUL would cut the line; an unpaired surrogate would make the
// file invalid UTF-16, which other tools refuse or mend. Value names have no
// such escape: they are written as they are, which regedit reads back exactly.
void AppendValue(std::u16string& out, const RegValue& value) {
  const std::size_t line_start = out.size();
  out += value.name.empty() ? u"@" : Quoted(value.name);
  out += u'=';
  if (const auto* dword = std::get_if<uint32_t>(&value.data)) {
    char text[16];
    std::snprintf(text, sizeof text, "dword:%08x", static_cast<unsigned>(*dword));
    out += ToUtf16(text);
  } else if (const auto* text = std::get_if<std::u16string>(&value.data)) {
    if (FitsOnALine(*text) && !HasUnpairedSurrogate(*text)) {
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

std::string Utf16LeFile(std::u16string_view text) {
  std::string bytes(kUtf16Mark);
  bytes.reserve(bytes.size() + text.size() * 2);
  for (const char16_t c : text) {
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>(c >> 8);
  }
  return bytes;
}

}  // namespace

// Resolves each section's key once and adds its values straight to it, so
// that a long key path costs once per section and not once per value.
class RegFileParser {
 public:
  explicit RegFileParser(std::u16string_view text) : rest_(text) {}

  RegFileContent Run() && {
    // An empty file is no export, but nothing in it is lost either.
    if (rest_.find_first_not_of(u" \t\r\n") == std::u16string_view::npos) return {};
    std::u16string_view line;
    if (NextLine(line)) {
      const std::u16string_view first = Trim(line);
      if (first != kHeader && first != kOldHeader) {
        // Without its header the file may still hold readable keys. A missing
        // header counts once, with or without a line read in its place.
        const std::size_t skipped = result_.skipped_lines;
        Line(line);
        if (result_.skipped_lines == skipped) ++result_.skipped_lines;
      }
    }
    while (NextLine(line)) Line(line);
    result_.document.trailing_comments_ = std::move(pending_comments_);
    return std::move(result_);
  }

 private:
  enum class State { kNoKey, kInKey, kInDeletedKey };

  // Splits at CR LF, LF or a lone CR.
  bool NextLine(std::u16string_view& line) {
    if (at_end_) return false;
    const std::size_t end = rest_.find_first_of(u"\r\n");
    line = rest_.substr(0, end);
    if (end == std::u16string_view::npos) {
      at_end_ = true;
    } else {
      const bool crlf = rest_[end] == u'\r' && end + 1 < rest_.size() && rest_[end + 1] == u'\n';
      rest_.remove_prefix(end + (crlf ? 2 : 1));
    }
    return true;
  }

  // Takes the next line only when it can be nothing but the rest of a byte
  // list, so that a list cut off does not swallow the line after it.
  bool NextByteListLine(std::u16string_view& line) {
    const std::u16string_view rest = rest_;
    const bool at_end = at_end_;
    if (NextLine(line) && IsByteListPart(Trim(line))) return true;
    rest_ = rest;
    at_end_ = at_end;
    return false;
  }

  void Line(std::u16string_view line) {
    line = Trim(line);
    if (line.empty()) return;
    const bool section = line.front() == u'[';
    const bool text = line.find(kNotText) == std::u16string_view::npos;
    if (text && line.front() == u';') {
      pending_comments_.emplace_back(line);
      return;
    }
    if (text && (section ? Section(line) : Value(line))) return;
    ++result_.skipped_lines;
    // The values under a section line that cannot be read have no key.
    if (section) {
      state_ = State::kNoKey;
      key_ = nullptr;
    }
  }

  bool Section(std::u16string_view line) {
    if (line.size() < 2 || line.back() != u']') return false;
    std::u16string_view path = line.substr(1, line.size() - 2);
    const bool deletes = !path.empty() && path.front() == u'-';
    if (deletes) path.remove_prefix(1);
    if (!StartsWithFolded(path, kRootPrefix) || !IsValidKeyPath(path)) return false;
    RegDocument& document = result_.document;
    if (deletes) {
      document.DeleteKey(path);
      key_ = nullptr;
      state_ = State::kInDeletedKey;
    } else {
      key_ = &document.AddValidKey(path);
      TakeComments(key_->comments);
      state_ = State::kInKey;
    }
    return true;
  }

  // False for a value that cannot be read or has no key to go to. Values
  // under a deleted key are read and then dropped, as regedit drops them.
  bool Value(std::u16string_view line) {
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
      if (state_ == State::kInKey) key_->values.erase(Fold(name));
      return state_ != State::kNoKey;
    }
    std::optional<RegData> value = Data(data);
    if (!value) return false;
    if (state_ == State::kInKey) {
      TakeComments(result_.document.SetIn(*key_, name, std::move(*value)).comments);
    }
    return state_ != State::kNoKey;
  }

  std::optional<RegData> Data(std::u16string_view data) {
    if (!data.empty() && data.front() == u'"') {
      std::optional<std::u16string> text = ReadQuoted(data);
      if (!text || !data.empty()) return std::nullopt;
      return std::move(*text);
    }
    // regedit takes fewer than eight digits and blanks after the colon.
    if (StartsWithFolded(data, u"dword:")) return ParseHex(TrimLeft(data.substr(6)));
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
      if (!NextByteListLine(next)) return std::nullopt;
      joined += Trim(next);
    }
    std::optional<std::vector<uint8_t>> bytes = ParseBytes(joined);
    if (!bytes) return std::nullopt;
    return FromBytes(type, std::move(*bytes));
  }

  // Comments go with the next key or value that is read; those of a line
  // that could not be read wait for the one after it.
  void TakeComments(RegDocument::Comments& to) {
    to.insert(to.end(), pending_comments_.begin(), pending_comments_.end());
    pending_comments_.clear();
  }

  std::u16string_view rest_;
  bool at_end_ = false;
  RegDocument::Comments pending_comments_;
  State state_ = State::kNoKey;
  RegDocument::Key* key_ = nullptr;  // the section's key while state_ is kInKey
  RegFileContent result_;
};

std::u16string FoldCase(std::u16string_view text) {
  std::u16string folded(text);
  std::transform(folded.begin(), folded.end(), folded.begin(), FoldChar);
  return folded;
}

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
  SetIn(AddValidKey(path), name, std::move(data));
  return true;
}

RegDocument::Value& RegDocument::SetIn(Key& key, std::u16string_view name, RegData data) {
  const auto [value, added] = key.values.try_emplace(Fold(name));
  if (added) {
    value->second.order = next_order_++;
    value->second.value.name = name;
  }
  value->second.value.data = std::move(data);
  return value->second;
}

bool RegDocument::DeleteValue(std::u16string_view path, std::u16string_view name) {
  const auto key = keys_.find(Fold(path));
  return key != keys_.end() && key->second.values.erase(Fold(name)) > 0;
}

std::vector<const RegDocument::Key*> RegDocument::OrderedKeys() const {
  std::vector<const Key*> keys;
  keys.reserve(keys_.size());
  for (const auto& entry : keys_) keys.push_back(&entry.second);
  std::sort(keys.begin(), keys.end(),
            [](const Key* a, const Key* b) { return a->order < b->order; });
  return keys;
}

std::vector<const RegDocument::Value*> RegDocument::OrderedValues(const Key& key) {
  std::vector<const Value*> values;
  values.reserve(key.values.size());
  for (const auto& entry : key.values) values.push_back(&entry.second);
  std::sort(values.begin(), values.end(),
            [](const Value* a, const Value* b) { return a->order < b->order; });
  return values;
}

std::vector<RegKey> RegDocument::Keys() const {
  std::vector<RegKey> out;
  out.reserve(keys_.size());
  for (const Key* key : OrderedKeys()) {
    RegKey& copy = out.emplace_back(RegKey{key->path, {}});
    for (const Value* value : OrderedValues(*key)) copy.values.push_back(value->value);
  }
  return out;
}

RegFileContent ParseRegFile(std::string_view bytes) {
  bool cut = false;
  const std::u16string text = DecodeText(bytes, cut);
  RegFileContent content = RegFileParser(text).Run();
  content.cut = cut;
  return content;
}

std::string FormatRegFile(const RegDocument& document) {
  const auto append_comments = [](std::u16string& out, const RegDocument::Comments& comments) {
    for (const std::u16string& comment : comments) {
      out += comment;
      out += u"\r\n";
    }
  };
  std::u16string out(kHeader);
  out += u"\r\n";
  for (const RegDocument::Key* key : document.OrderedKeys()) {
    out += u"\r\n";
    append_comments(out, key->comments);
    out += u'[';
    out += key->path;
    out += u"]\r\n";
    for (const RegDocument::Value* value : RegDocument::OrderedValues(*key)) {
      append_comments(out, value->comments);
      AppendValue(out, value->value);
    }
  }
  out += u"\r\n";
  append_comments(out, document.trailing_comments_);
  return Utf16LeFile(out);
}

}  // namespace velmorant
