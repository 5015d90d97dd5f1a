/*
 * Checks the reading and writing of registry export files against exact bytes and exact key lists.
 * Most tests hand bytes to ParseRegFile and compare two results: how many lines it skipped, and
 * the keys and values in the document it built. The others fill a RegDocument through Set and
 * AddKey, turn it into bytes with FormatRegFile, and compare those bytes or parse them again. Key
 * lists are compared in order, so a key or value that moves fails a test as a lost one does. The
 * tests share constants but no changing state, so they can run in any order.
 */
#include "platform/linux/reg_file.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <string>
#include <vector>

#include "common/utf8.h"
#include "platform/linux/utf16_bytes.h"

namespace velmorant {
namespace {

using namespace std::string_literals;

// The same path as in kSection, in UTF-16 for lookups. The two must change together, or values
// parsed under the section would not be found by this key.
constexpr std::u16string_view kRegFileKey = u"HKEY_CURRENT_USER\\Software\\Brontavellicor\\Velmorant";
// 36 characters and two CR LF, the second for the blank line after the header: 40 bytes, which
// count towards the size limit in a test below.
const std::string kHeader = "Windows Registry Editor Version 5.00\r\n\r\n";
const std::string kSection = "[HKEY_CURRENT_USER\\Software\\Brontavellicor\\Velmorant]\r\n";

// The text of a written file, without its byte order mark.
std::u16string TextOf(const std::string& bytes) {
  std::u16string text;
  // Starts after the two bytes of the mark. The bound i + 1 drops an odd last byte instead of
  // reading past the end.
  for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
    // Low byte first: 33 06 gives 0x0633. The casts matter where char is signed: without them 80
    // 06 would widen to a negative number and give 0xFF80 instead of 0x0680.
    text += static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) |
                                  static_cast<uint8_t>(bytes[i + 1]) << 8);
  }
  return text;
}

// Values come back in file order, and upper-case digits are read too. The last one stays the
// unsigned 0xFFFFFFD8, the same 32 bits as -40. Neither the header nor the blank lines count as
// skipped.
TEST(RegFile, ParsesAnExportWrittenByRegedit) {
  const std::string text = kHeader + kSection +
                           "\"AutoRun\"=dword:00000000\r\n"
                           "\"Path\"=\"/usr/local/bin/velmorant\"\r\n"
                           "\"Version\"=\"2\"\r\n"
                           "\"Language\"=dword:00000002\r\n"
                           "\"Fx\"=dword:FFFFFFD8\r\n"
                           "\r\n";
  const RegFileContent content = ParseRegFile(text);
  EXPECT_EQ(content.skipped_lines, 0u);
  const std::vector<RegKey> expected = {{std::u16string(kRegFileKey),
                                         {{u"AutoRun", 0u},
                                          {u"Path", u"/usr/local/bin/velmorant"},
                                          {u"Version", u"2"},
                                          {u"Language", 2u},
                                          {u"Fx", 0xFFFFFFD8u}}}};
  EXPECT_EQ(content.document.Keys(), expected);
}

// Line ends are plain LF here. The comment line is not counted as skipped, and a backslash at the
// end of a byte list joins the next line to it.
TEST(RegFile, ParsesEscapesDefaultValuesOtherTypesAndComments) {
  const std::string text =
      "Windows Registry Editor Version 5.00\n"
      "; carried over by hand\n"
      "[HKEY_CURRENT_USER\\Software\\Brontavellicor\\Velmorant]\n"
      "@=\"default\"\n"
      "\"Say \\\"hi\\\"\"=\"C:\\\\Program Files\\\\\\\"q\\\"\"\n"
      "\"Loose\"=\"C:\\Temp\"\n"
      "\"Expand\"=hex(2):25,00,48,00,\\\n"
      "  4f,00,00,00\n"
      "\"Empty\"=hex:\n"
      "\"Qword\"=hex(b):01,02,03,04,05,06,07,08\n"
      "\"SzAsBytes\"=hex(1):41,00,42,00,00,00\n"
      "\"DwordAsBytes\"=hex(4):01,02,00,80\n"
      "\n"
      "[HKEY_CURRENT_USER\\Software\\Other]\n";
  const RegFileContent content = ParseRegFile(text);
  EXPECT_EQ(content.skipped_lines, 0u);
  // Bytes of type 1 and 4 turn into plain values: 41,00,42,00,00,00 is "AB" without its final NUL,
  // and 01,02,00,80 is read low byte first as 0x80000201. Other types keep their number and bytes,
  // and "hex:" with no number is type 3, here with no bytes at all.
  const std::vector<RegKey> expected = {
      {std::u16string(kRegFileKey),
       {{u"", u"default"},
        {u"Say \"hi\"", u"C:\\Program Files\\\"q\""},
        {u"Loose", u"C:\\Temp"},  // a backslash before anything else is kept
        {u"Expand", RegOtherValue{2, {0x25, 0, 0x48, 0, 0x4F, 0, 0, 0}}},
        {u"Empty", RegOtherValue{3, {}}},
        {u"Qword", RegOtherValue{0xB, {1, 2, 3, 4, 5, 6, 7, 8}}},
        {u"SzAsBytes", u"AB"},
        {u"DwordAsBytes", 0x80000201u}}},
      {u"HKEY_CURRENT_USER\\Software\\Other", {}}};
  EXPECT_EQ(content.document.Keys(), expected);
}

TEST(RegFile, ReadsEveryFormItAcceptsToTheSameValues) {
  // The path holds letters outside ASCII, so a wrong guess at the encoding shows in the value and
  // not just in the count.
  const std::u16string lines[] = {
      u"[HKEY_CURRENT_USER\\Software\\Brontavellicor\\Velmorant]",
      u"\"Path\"=\"C:\\\\Programme\\\\\u0633\u0627\u0639\u062A\\\\Velmorant.exe\"",
      u"\"Fx\"=dword:0000012c",
  };
  // Puts the line end after the header and after every line, the last one included, so the cases
  // differ in encoding, header and line end but not in content.
  const auto joined = [&](std::u16string_view header, std::u16string_view end) {
    std::u16string text(header);
    for (const std::u16string& line : lines) text += std::u16string(end) + line;
    return text + std::u16string(end);
  };
  const std::u16string v5 = u"Windows Registry Editor Version 5.00";
  const std::string utf8_crlf = ToUtf8(joined(v5, u"\r\n"));
  const struct {
    const char* form;
    std::string bytes;
  } cases[] = {
      {"UTF-16LE with a mark, CR LF", "\xFF\xFE" + Utf16Le(joined(v5, u"\r\n"))},
      {"UTF-16LE without a mark", Utf16Le(joined(v5, u"\r\n"))},
      {"REGEDIT4 in UTF-16LE without a mark", Utf16Le(joined(u"REGEDIT4", u"\r\n"))},
      {"UTF-16LE with a mark, LF", "\xFF\xFE" + Utf16Le(joined(v5, u"\n"))},
      {"UTF-8, CR LF", utf8_crlf},
      {"UTF-8 with a mark", "\xEF\xBB\xBF" + utf8_crlf},
      {"UTF-8, LF", ToUtf8(joined(v5, u"\n"))},
      {"UTF-8, CR alone", ToUtf8(joined(v5, u"\r"))},
      {"REGEDIT4", ToUtf8(joined(u"REGEDIT4", u"\r\n"))},
  };
  // Doubled backslashes in the file are single here, and 0000012c is 300.
  const std::vector<RegKey> expected = {
      {std::u16string(kRegFileKey),
       {{u"Path", u"C:\\Programme\\\u0633\u0627\u0639\u062A\\Velmorant.exe"}, {u"Fx", 300u}}}};
  for (const auto& c : cases) {
    const RegFileContent content = ParseRegFile(c.bytes);
    EXPECT_EQ(content.skipped_lines, 0u) << c.form;
    EXPECT_EQ(content.document.Keys(), expected) << c.form;
  }
}

// Fewer than eight digits are taken as a smaller number, case does not matter, and blanks or tabs
// may stand around the name, the equals sign and the digits. The byte form 2c,01,00,00 gives the
// same 0x12C as "12c".
TEST(RegFile, ReadsDwordsAsRegeditDoes) {
  const struct {
    std::string line;
    uint32_t value;
  } cases[] = {
      {"\"V\"=dword:0000ff", 0xFF},         {"\"V\"=dword:4", 4},
      {"\"V\"=DWORD:ABCDEF01", 0xABCDEF01}, {"\"V\"=dword:abcdef01", 0xABCDEF01},
      {"  \"V\" = dword: 12c  ", 0x12C},    {"\"V\"\t=\tdword:0", 0},
      {"\"V\"=hex(4):2c,01,00,00", 0x12C},
  };
  for (const auto& c : cases) {
    const RegFileContent content = ParseRegFile(kHeader + kSection + c.line + "\r\n");
    EXPECT_EQ(content.skipped_lines, 0u) << c.line;
    const RegData* data = content.document.Find(kRegFileKey, u"V");
    ASSERT_NE(data, nullptr) << c.line;
    EXPECT_EQ(*data, RegData(c.value)) << c.line;
  }
}

// Each bad line stands between two good ones. The count must be exactly one and both neighbours
// must survive, so the reader has to pick up again at the next line end even inside an open
// string. In the second case the backslash escapes the last quote, which leaves the string open;
// nine digits are refused because they do not fit 32 bits.
TEST(RegFile, ALineItCannotReadCostsOnlyThatLine) {
  const std::string cases[] = {
      "\"Path\"=\"/usr/lo",
      "\"Path\"=\"/usr/local\\\"",
      "\"Pa",
      "\"Fx\"",
      "\"Fx\"=",
      "\"Fx\"=dword:",
      "\"Fx\"=dword:123456789",
      "\"Fx\"=dword:0000012g",
      "\"Fx\"=dword:-1",
      "\"Fx\"=qword:0000012c",
      "\"A\"=\"x\" y",
      "Fx=dword:0000012c",
      "@x=dword:00000001",
      "\"B\"=hex:01,02,",
      "\"B\"=hex:01,2",
      "\"B\"=hex(2:01",
      "\"B\"=hex(123456789):01",
      "\"B\"=hex:01,02,\\",  // cut off: the line after it is not taken as its rest
      "garbage",
      "\"P\"=\"\xC3\x28\"",  // not UTF-8
      "\"P\"=\"a\0b\""s,
  };
  const std::vector<RegKey> expected = {{std::u16string(kRegFileKey), {{u"Before", 1u}, {u"After", 2u}}}};
  for (const std::string& line : cases) {
    const RegFileContent content =
        ParseRegFile(kHeader + kSection + "\"Before\"=dword:00000001\r\n" + line +
                     "\r\n\"After\"=dword:00000002\r\n");
    EXPECT_EQ(content.skipped_lines, 1u) << line;
    EXPECT_EQ(content.document.Keys(), expected) << line;
  }
}

// UTF-8 without a mark, a NUL at an odd or an even offset, in a comment or
// a value: the file stays UTF-8.
TEST(RegFile, AStrayNulCostsNoMoreThanItsLine) {
  const std::string start = kHeader + kSection + "\"Before\"=dword:00000001\r\n";
  // The text before the line is 120 bytes long, so the NULs fall at offsets 123, 124, 125 and 126,
  // odd and even in turn. The s suffix keeps them in the strings; a plain literal would end at the
  // NUL.
  for (const std::string& line : {"; x\0"s, ";  x\0"s, "\"P\"=\"\0\""s, "\"P\"=\"x\0\""s}) {
    const RegFileContent content = ParseRegFile(start + line + "\r\n\"After\"=dword:00000002\r\n");
    // At most one, not exactly one: the test leaves open whether a NUL inside a comment costs the
    // line.
    EXPECT_LE(content.skipped_lines, 1u) << line.size();
    EXPECT_NE(content.document.Find(kRegFileKey, u"Before"), nullptr) << line.size();
    EXPECT_NE(content.document.Find(kRegFileKey, u"After"), nullptr) << line.size();
  }
}

// If the values stayed under the section before, "b" and "c" would end up in the wrong key. Bad
// sections include a path with no root key, an empty part, a backslash at the end and a byte that
// is not UTF-8.
TEST(RegFile, ASectionLineItCannotReadHidesTheValuesUnderIt) {
  const std::string cases[] = {
      "[HKEY_CURRENT_USER\\Software\\Soft",
      "[Software\\Brontavellicor]",
      "[HKEY_CURRENT_USER\\\\Software]",
      "[HKEY_CURRENT_USER\\Software\\]",
      "[-]",
      "[]",
      "[HKEY_CURRENT_USER\\So\xFFware]",
  };
  const std::vector<RegKey> expected = {
      {u"HKEY_CURRENT_USER\\Software\\Good", {{u"a", 1u}, {u"d", 4u}}}};
  for (const std::string& line : cases) {
    const RegFileContent content =
        ParseRegFile(kHeader + "[HKEY_CURRENT_USER\\Software\\Good]\r\n\"a\"=dword:1\r\n" + line +
                     "\r\n\"b\"=dword:2\r\n\"c\"=hex:01,\\\r\n  02\r\n"
                     "[HKEY_CURRENT_USER\\Software\\Good]\r\n\"d\"=dword:4\r\n");
    // Three are skipped: the section line, "b", and "c", whose continuation line counts together
    // with it. The next good section line ends the hiding, and "d" joins the key that already
    // holds "a".
    EXPECT_EQ(content.skipped_lines, 3u) << line;
    EXPECT_EQ(content.document.Keys(), expected) << line;
  }

  // A value ahead of the first section has no key to go to, so it is skipped and counted; reading
  // goes on with the section after it.
  const RegFileContent before_any =
      ParseRegFile(kHeader + "\"x\"=dword:1\r\n[HKEY_CURRENT_USER\\A]\r\n\"y\"=dword:2\r\n");
  EXPECT_EQ(before_any.skipped_lines, 1u);
  const std::vector<RegKey> only_y = {{u"HKEY_CURRENT_USER\\A", {{u"y", 2u}}}};
  EXPECT_EQ(before_any.document.Keys(), only_y);
}

TEST(RegFile, ReadsWhatItCanOfAFileWithoutItsHeaderCutOffOrTooLarge) {
  const std::string body = "[HKEY_CURRENT_USER\\A]\r\n\"a\"=dword:00000001\r\n";
  // In the last case this line starts 6 bytes before the limit: header, body, ";", filler and CR
  // LF add up to kMaxRegFileBytes - 6. What is left of it is "b"=dw, which must count as skipped
  // and not become a value.
  const std::string cut_value = "\"b\"=dword:00000002";
  // A missing header costs one in the count but no content: "no header" counts 1 and still has
  // "a". After a blank first line the real header comes too late and is skipped as well, which
  // makes 2. Input with no text at all counts 0.
  const struct {
    const char* what;
    std::string bytes;
    std::size_t skipped;
    bool has_a;
  } cases[] = {
      {"empty", "", 0, false},
      {"blank lines only", "\r\n\r\n", 0, false},
      {"no header", body, 1, true},
      {"another header", "Windows Registry Editor Version 6.00\r\n" + body, 1, true},
      {"a blank line before the header", "\r\n" + kHeader + body, 2, true},
      {"not text", "\x89PNG\r\n\x1A\n\0\0\x01\x02"s, 3, false},
      {"UTF-16 cut inside a character",
       "\xFF\xFE" +
           Utf16Le(u"REGEDIT4\r\n[HKEY_CURRENT_USER\\A]\r\n\"a\"=dword:1\r\n\"b\"=dword:2") +
           "\x01",
       1, true},
      {"larger than the limit", kHeader + body + ";" + std::string(kMaxRegFileBytes, 'x'), 1, true},
      {"the limit inside a value",
       kHeader + body + ";" +
           std::string(kMaxRegFileBytes - kHeader.size() - body.size() - 9, 'x') + "\r\n" +
           cut_value + "\r\n",
       1, true},
  };
  for (const auto& c : cases) {
    const RegFileContent content = ParseRegFile(c.bytes);
    EXPECT_EQ(content.skipped_lines, c.skipped) << c.what;
    EXPECT_EQ(content.document.Find(u"HKEY_CURRENT_USER\\A", u"a") != nullptr, c.has_a) << c.what;
    // No case may yield "b". In the UTF-16 case its line looks complete, but half a character
    // follows, so the reader cannot know that the number ended there.
    EXPECT_EQ(content.document.Find(u"HKEY_CURRENT_USER\\A", u"b"), nullptr) << c.what;
  }
}

// The deletion "X"=- matches "x" whatever the case. Deleting the key "a" takes A and A\B with it
// but not AB, which merely begins with the same letter. The value under the deleted section is
// dropped without being counted, and A, created again later, goes to the end with "z" alone.
TEST(RegFile, AppliesDeletionsInFileOrder) {
  const std::string text =
      "Windows Registry Editor Version 5.00\r\n"
      "[HKEY_CURRENT_USER\\A]\r\n\"x\"=dword:00000001\r\n\"y\"=dword:00000002\r\n"
      "[HKEY_CURRENT_USER\\A\\B]\r\n"
      "[HKEY_CURRENT_USER\\AB]\r\n"
      "[HKEY_CURRENT_USER\\C]\r\n\"x\"=dword:00000001\r\n\"y\"=dword:00000002\r\n"
      "\"X\"=-\r\n\"y\"=dword:00000003\r\n"
      "[-HKEY_CURRENT_USER\\a]\r\n"
      "\"dropped\"=dword:00000001\r\n"
      "[HKEY_CURRENT_USER\\A]\r\n\"z\"=dword:00000004\r\n";
  const RegFileContent content = ParseRegFile(text);
  EXPECT_EQ(content.skipped_lines, 0u);
  const std::vector<RegKey> expected = {{u"HKEY_CURRENT_USER\\AB", {}},
                                        {u"HKEY_CURRENT_USER\\C", {{u"y", 3u}}},
                                        {u"HKEY_CURRENT_USER\\A", {{u"z", 4u}}}};
  EXPECT_EQ(content.document.Keys(), expected);
}

TEST(RegFile, MatchesKeysAndNamesWithoutCaseAndKeepsTheFirstSpelling) {
  RegDocument document;
  ASSERT_TRUE(document.Set(u"HKEY_CURRENT_USER\\Software\\Vel", u"Language", 1u));
  ASSERT_TRUE(document.Set(u"hkey_current_user\\SOFTWARE\\vel", u"LANGUAGE", 2u));
  // The parent key exists although nothing was set on it and Keys() does not list it. "Soft" is
  // just the start of a part of the path, so it does not match.
  EXPECT_TRUE(document.KeyExists(u"HKEY_CURRENT_USER\\software"));
  EXPECT_FALSE(document.KeyExists(u"HKEY_CURRENT_USER\\Soft"));
  const std::vector<RegKey> expected = {{u"HKEY_CURRENT_USER\\Software\\Vel", {{u"Language", 2u}}}};
  EXPECT_EQ(document.Keys(), expected);
}

// A name or path is written on one line, so a line break in it would start another. The third path
// would even be read back as two sections. A refused call must leave nothing behind, not even an
// empty key.
TEST(RegFile, RefusesNamesAndPathsThatWouldBreakALine) {
  RegDocument document;
  EXPECT_FALSE(document.Set(u"HKEY_CURRENT_USER\\A", u"two\nlines", 1u));
  EXPECT_FALSE(document.Set(u"HKEY_CURRENT_USER\\A", u"lone\rcarriage return", 1u));
  EXPECT_FALSE(document.Set(u"HKEY_CURRENT_USER\\A\r\n[HKEY_CURRENT_USER\\B", u"x", 1u));
  EXPECT_FALSE(document.AddKey(u"HKEY_CURRENT_USER\\A\\"));
  EXPECT_TRUE(document.Keys().empty());
}

TEST(RegFile, WritesUtf16LeWithAMarkAndCrLfAsRegeditExports) {
  RegDocument ascii;
  ascii.Set(kRegFileKey, u"AutoRun", 0u);
  ascii.Set(kRegFileKey, u"Path", u"C:\\Vel \"x\"");
  // As an unsigned number this is 0xFFFFFFD8, written below as ffffffd8 in eight lower-case
  // digits.
  ascii.Set(kRegFileKey, u"Fx", static_cast<uint32_t>(-40));
  ascii.Set(kRegFileKey, u"", u"default");
  // A line break has no escape in quoted text, so this value is written as bytes of type 1: 61,00
  // and 0a,00 and 62,00, then 00,00 for the end.
  ascii.Set(kRegFileKey, u"Two lines", u"a\nb");
  ascii.Set(kRegFileKey, u"AutoRun", 1u);  // keeps its place
  ascii.AddKey(u"HKEY_CURRENT_USER\\Software\\Empty");
  ascii.Set(u"HKEY_CURRENT_USER\\Software\\Bytes", u"Multi", RegOtherValue{7, {0x61, 0, 0, 0}});

  RegDocument persian;
  persian.Set(kRegFileKey, u"Path", u"C:\\Programme\\\u0633\u0627\u0639\u062A\\Velmorant.exe");
  persian.Set(kRegFileKey, u"\u0646\u0627\u0645", 2u);

  const struct {
    const char* what;
    const RegDocument& document;
    std::u16string text;
  } cases[] = {
      {"ASCII", ascii,
       u"Windows Registry Editor Version 5.00\r\n"
       u"\r\n"
       u"[HKEY_CURRENT_USER\\Software\\Brontavellicor\\Velmorant]\r\n"
       u"\"AutoRun\"=dword:00000001\r\n"
       u"\"Path\"=\"C:\\\\Vel \\\"x\\\"\"\r\n"
       u"\"Fx\"=dword:ffffffd8\r\n"
       u"@=\"default\"\r\n"
       u"\"Two lines\"=hex(1):61,00,0a,00,62,00,00,00\r\n"
       u"\r\n"
       u"[HKEY_CURRENT_USER\\Software\\Empty]\r\n"
       u"\r\n"
       u"[HKEY_CURRENT_USER\\Software\\Bytes]\r\n"
       u"\"Multi\"=hex(7):61,00,00,00\r\n"
       u"\r\n"},
      {"non-ASCII", persian,
       u"Windows Registry Editor Version 5.00\r\n"
       u"\r\n"
       u"[HKEY_CURRENT_USER\\Software\\Brontavellicor\\Velmorant]\r\n"
       u"\"Path\"=\"C:\\\\Programme\\\\\u0633\u0627\u0639\u062A\\\\Velmorant.exe\"\r\n"
       u"\"\u0646\u0627\u0645\"=dword:00000002\r\n"
       u"\r\n"},
  };
  for (const auto& c : cases) {
    const std::string bytes = FormatRegFile(c.document);
    EXPECT_EQ(bytes, "\xFF\xFE" + Utf16Le(c.text)) << c.what;
    // Spells out the first bytes by hand, so that byte order and mark are also checked without the
    // Utf16Le helper. The s suffix keeps the NULs in the string.
    EXPECT_TRUE(bytes.starts_with("\xFF\xFEW\0i\0n\0"s)) << c.what;
    EXPECT_TRUE(bytes.ends_with("\r\0\n\0\r\0\n\0"s)) << c.what;
  }
  // The four letters low byte first: U+0633 is 33 06. None of these bytes is zero, so a plain
  // literal can be searched for.
  EXPECT_NE(FormatRegFile(persian).find("\x33\x06\x27\x06\x39\x06\x2A\x06"), std::string::npos);
}

TEST(RegFile, ReadsBackWhatItWrites) {
  RegDocument document;
  document.Set(kRegFileKey, u"Min", 0x80000000u);
  document.Set(kRegFileKey, u"Max", 0xFFFFFFFFu);
  document.Set(kRegFileKey, u"Empty", u"");
  // The value ends in a backslash. Written singly, it would escape the closing quote and the line
  // could not be read back.
  document.Set(kRegFileKey, u"Odd \\ \"name\"", u"\\\\server\\share\\\"x\"\\");
  document.Set(kRegFileKey, u"Persian", u"\u0633\u0627\u0639\u062A \U0001F550");
  document.Set(kRegFileKey, u"Lines", u"one\r\ntwo\n\rthree\r");
  // Here the NULs belong to the text, the last one too. It must not be taken for the end mark that
  // the reader removes from bytes of type 1.
  document.Set(kRegFileKey, u"Nul", u"a\0b\0"s);
  document.Set(kRegFileKey, u"", 7u);
  // At three characters a byte, 300 bytes cannot fit on one line, so the list has to be wrapped.
  // The contents run from 0 to 255 and then from 0 to 43.
  std::vector<uint8_t> long_bytes(300);
  for (std::size_t i = 0; i < long_bytes.size(); ++i) long_bytes[i] = static_cast<uint8_t>(i);
  document.Set(kRegFileKey, u"Long", RegOtherValue{3, long_bytes});
  document.Set(kRegFileKey, u"None", RegOtherValue{0, {}});
  // One byte is half a UTF-16 unit, so this has to come back as bytes although its type is that of
  // a text.
  document.Set(kRegFileKey, u"Odd SZ", RegOtherValue{1, {0x41}});
  document.AddKey(u"HKEY_CURRENT_USER\\Software\\Empty");

  const std::string written = FormatRegFile(document);
  const std::u16string text = TextOf(written);
  // Measures each line without its CR LF; start moves past those two characters every time.
  for (std::size_t start = 0, end; (end = text.find(u"\r\n", start)) != std::u16string::npos;
       start = end + 2) {
    EXPECT_LE(end - start, 80u) << "regedit wraps long byte lists";
  }
  const RegFileContent read = ParseRegFile(written);
  EXPECT_EQ(read.skipped_lines, 0u);
  EXPECT_EQ(read.document.Keys(), document.Keys());
}

// A hand-edited file keeps its notes where they stood when it is written
// again, also when values around them change.
TEST(RegFile, KeepsCommentsBesideTheirKeysAndValues) {
  const std::u16string text =
      u"Windows Registry Editor Version 5.00\r\n"
      u"\r\n"
      u"; my clock, set up by hand\r\n"
      u"[HKEY_CURRENT_USER\\Software\\Brontavellicor\\Velmorant]\r\n"
      u"\"Version\"=\"2\"\r\n"
      u";   green, as at work\r\n"
      u"\"BKColor\"=dword:00004000\r\n"
      u"\r\n"
      u"[HKEY_CURRENT_USER\\Software\\Other]\r\n"
      u"\"Kept\"=\"yes\"\r\n"
      u"\r\n"
      u"; the end\r\n";
  RegFileContent read = ParseRegFile("\xFF\xFE" + Utf16Le(text));
  EXPECT_EQ(read.skipped_lines, 0u);
  // With nothing changed the output must equal the input byte for byte, including the blank lines
  // and the spaces inside the comment.
  EXPECT_EQ(FormatRegFile(read.document), "\xFF\xFE" + Utf16Le(text));

  read.document.Set(kRegFileKey, u"BKColor", 0x804000u);
  read.document.Set(kRegFileKey, u"Fx", 5u);
  const std::u16string changed = TextOf(FormatRegFile(read.document));
  // The changed value keeps its place under its comment, and the new one follows it directly,
  // inside the same key.
  EXPECT_NE(changed.find(u";   green, as at work\r\n\"BKColor\"=dword:00804000\r\n\"Fx\""),
            std::u16string::npos)
      << ToUtf8(changed);
  // The last comment stands after every value and belongs to none of them, yet it must stay at the
  // end.
  EXPECT_TRUE(changed.ends_with(u"\r\n; the end\r\n")) << ToUtf8(changed);
}

TEST(RegFile, KeepsUnpairedSurrogatesExactly) {
  // Two names that differ only in a lone surrogate, and texts holding one.
  RegDocument document;
  const std::u16string other = u"HKEY_CURRENT_USER\\Software\\Carried";
  // If a conversion replaced lone surrogates with U+FFFD, this name and the next would become the
  // same, and the second Set would overwrite the first value.
  document.Set(other, u"A\xD800", u"A\xD800");
  document.Set(other, u"A\xD801", u"A\xDC01 and a pair \U0001F550");
  document.Set(other, u"B", u"\xDBFF");

  const std::string written = FormatRegFile(document);
  const RegFileContent read = ParseRegFile(written);
  EXPECT_EQ(read.skipped_lines, 0u);
  EXPECT_EQ(read.document.Keys(), document.Keys());

  // Texts go as their bytes, so the file stays valid UTF-16 wherever an
  // escape exists; names have none and go as they are.
  const std::u16string text = TextOf(written);
  // Reads as 41,00 for "A", 00,d8 for the lone 0xD800 and 00,00 for the end, while the name before
  // it holds the surrogate itself.
  EXPECT_NE(text.find(u"\r\n\"A\xD800\"=hex(1):41,00,00,d8,00,00\r\n"), std::u16string::npos)
      << ToUtf8(text);
  EXPECT_NE(text.find(u"\r\n\"B\"=hex(1):ff,db,00,00\r\n"), std::u16string::npos);
}

TEST(RegFile, ReadsALargeFileInLinearTime) {
  // One long key path and many short values under it: resolving the path
  // again for every value took minutes.
  std::string path = "HKEY_CURRENT_USER";
  while (path.size() < 400'000) path += "\\Software";
  std::string ascii = kHeader + "[" + path + "]\r\n";
  std::size_t values = 0;
  // Every character takes two bytes in UTF-16, hence half the limit. The 64 spare characters leave
  // room for the last line added and for the mark, so the file is not cut off and no line is lost.
  while (ascii.size() < kMaxRegFileBytes / 2 - 64) {
    ascii += "\"v" + std::to_string(values++) + "\"=dword:1\r\n";
  }
  // In UTF-16, as the program writes it, for the most it reads.
  const std::string text = "\xFF\xFE" + Utf16Le(ToUtf16(ascii));
  // The program's processor time, which other tests running beside this one
  // do not lengthen as they do the time on the wall.
  const std::clock_t start = std::clock();
  const RegFileContent content = ParseRegFile(text);
  const auto elapsed = std::chrono::duration<double>(static_cast<double>(std::clock() - start) /
                                                     CLOCKS_PER_SEC);

  EXPECT_EQ(content.skipped_lines, 0u);
  const std::vector<RegKey> keys = content.document.Keys();
  // The path has more than 44,000 parts, but just the key that was named is listed, not its
  // parents. Stopping here also protects the access to keys[0] below.
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys[0].values.size(), values);
  // Half a second in a debug build, a minute and more when it was quadratic:
  // the bound is loose enough for a slow or sanitized build.
  EXPECT_LT(elapsed, std::chrono::seconds(10));
}

}  // namespace
}  // namespace velmorant
