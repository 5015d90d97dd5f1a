#include "platform/linux/reg_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmorant {
namespace {

constexpr std::u16string_view kKey = u"HKEY_CURRENT_USER\\Software\\Brontavellicor\\Velmorant";

TEST(RegFile, ParsesAnExportWrittenByRegedit) {
  const std::string text =
      "Windows Registry Editor Version 5.00\r\n"
      "\r\n"
      "[HKEY_CURRENT_USER\\Software\\Brontavellicor\\Velmorant]\r\n"
      "\"AutoRun\"=dword:00000000\r\n"
      "\"Path\"=\"/usr/local/bin/velmorant\"\r\n"
      "\"Version\"=\"2\"\r\n"
      "\"Language\"=dword:00000002\r\n"
      "\"Fx\"=dword:FFFFFFD8\r\n"
      "\r\n";
  const std::optional<RegDocument> document = ParseRegFile(text);
  ASSERT_TRUE(document.has_value());
  const std::vector<RegKey> expected = {{std::u16string(kKey),
                                         {{u"AutoRun", 0u},
                                          {u"Path", u"/usr/local/bin/velmorant"},
                                          {u"Version", u"2"},
                                          {u"Language", 2u},
                                          {u"Fx", 0xFFFFFFD8u}}}};
  EXPECT_EQ(document->Keys(), expected);
}

TEST(RegFile, ParsesEscapesDefaultValuesOtherTypesAndComments) {
  const std::string text =
      "Windows Registry Editor Version 5.00\n"
      "; carried over by hand\n"
      "[HKEY_CURRENT_USER\\Software\\Brontavellicor\\Velmorant]\n"
      "@=\"default\"\n"
      "\"Say \\\"hi\\\"\"=\"C:\\\\Program Files\\\\\\\"q\\\"\"\n"
      "\"Loose\"=\"C:\\Temp\"\n"
      "  \"Spaced\" = dword:0000abcd  \n"
      "\"Expand\"=hex(2):25,00,48,00,\\\n"
      "  4f,00,00,00\n"
      "\"Empty\"=hex:\n"
      "\"Qword\"=hex(b):01,02,03,04,05,06,07,08\n"
      "\"SzAsBytes\"=hex(1):41,00,42,00,00,00\n"
      "\"DwordAsBytes\"=hex(4):01,02,00,80\n"
      "\n"
      "[HKEY_CURRENT_USER\\Software\\Other]\n";
  const std::optional<RegDocument> document = ParseRegFile(text);
  ASSERT_TRUE(document.has_value());
  const std::vector<RegKey> expected = {
      {std::u16string(kKey),
       {{u"", u"default"},
        {u"Say \"hi\"", u"C:\\Program Files\\\"q\""},
        {u"Loose", u"C:\\Temp"},  // a backslash before anything else is kept
        {u"Spaced", 0xABCDu},
        {u"Expand", RegOtherValue{2, {0x25, 0, 0x48, 0, 0x4F, 0, 0, 0}}},
        {u"Empty", RegOtherValue{3, {}}},
        {u"Qword", RegOtherValue{0xB, {1, 2, 3, 4, 5, 6, 7, 8}}},
        {u"SzAsBytes", u"AB"},
        {u"DwordAsBytes", 0x80000201u}}},
      {u"HKEY_CURRENT_USER\\Software\\Other", {}}};
  EXPECT_EQ(document->Keys(), expected);
}

TEST(RegFile, ReadsEveryEncodingRegeditWrites) {
  const std::u16string text =
      u"[HKEY_CURRENT_USER\\Software\\Brontavellicor\\Velmorant]\r\n"
      u"\"Path\"=\"/home/\u0633\u0627\u0639\u062A/velmorant\"\r\n";
  std::string utf16 = "\xFF\xFE";
  for (const char16_t c : u"Windows Registry Editor Version 5.00\r\n\r\n" + text) {
    utf16 += static_cast<char>(c & 0xFF);
    utf16 += static_cast<char>(c >> 8);
  }
  const std::string utf8 =
      "[HKEY_CURRENT_USER\\Software\\Brontavellicor\\Velmorant]\n"
      "\"Path\"=\"/home/\xD8\xB3\xD8\xA7\xD8\xB9\xD8\xAA/velmorant\"\n";
  const std::vector<RegKey> expected = {
      {std::u16string(kKey), {{u"Path", u"/home/\u0633\u0627\u0639\u062A/velmorant"}}}};

  for (const std::string& bytes :
       {utf16, "Windows Registry Editor Version 5.00\n" + utf8,
        "\xEF\xBB\xBFWindows Registry Editor Version 5.00\n" + utf8, "REGEDIT4\r\n\r\n" + utf8}) {
    const std::optional<RegDocument> document = ParseRegFile(bytes);
    ASSERT_TRUE(document.has_value()) << bytes;
    EXPECT_EQ(document->Keys(), expected) << bytes;
  }
}

TEST(RegFile, RejectsAWholeFileThatIsNotACompleteExport) {
  const std::string header = "Windows Registry Editor Version 5.00\r\n\r\n";
  const std::string section =
      header + "[HKEY_CURRENT_USER\\Software\\Brontavellicor\\Velmorant]\r\n";
  const std::string good = section + "\"Fx\"=dword:0000012c\r\n";
  ASSERT_TRUE(ParseRegFile(good).has_value());

  const std::string cases[] = {
      "",
      "garbage",
      std::string("\x7F\x45LF\x02\x01\x01\0\0\0", 10),
      "Windows Registry Ed",
      "Windows Registry Editor Version 6.00\r\n",
      "\r\nWindows Registry Editor Version 5.00\r\n",
      header + "\"Fx\"=dword:0000012c\r\n",  // a value before any key
      header + "[HKEY_CURRENT_USER\\Soft",
      header + "[Software\\Brontavellicor]\r\n",  // no root key
      header + "[HKEY_CURRENT_USER\\\\Software]\r\n",
      header + "[-]\r\n",
      section + "\"Path\"=\"/usr/lo",
      section + "\"Path\"=\"/usr/local\\\"\r\n",
      section + "\"Pa",
      section + "\"Fx\"",
      section + "\"Fx\"=",
      section + "\"Fx\"=dword:0000012",
      section + "\"Fx\"=dword:0000012c0",
      section + "\"Fx\"=dword:0000012g",
      section + "\"Fx\"=qword:0000012c",
      section + "\"A\"=\"x\" y\r\n",
      section + "Fx=dword:0000012c\r\n",
      section + "\"B\"=hex:01,02,\\",
      section + "\"B\"=hex:01,02,",
      section + "\"B\"=hex:01,2",
      section + "\"B\"=hex(2:01",
      section + "\"B\"=hex(123456789):01",
      good + std::string("\0", 1),
      std::string("\xFF\xFEW\0i\0n", 7),         // UTF-16 cut in the middle of a unit
      std::string("W\0i\0n\0d\0o\0w\0s\0", 14),  // UTF-16 without its mark
      good + "\r\n;" + std::string(kMaxRegFileBytes, 'x'),
  };
  for (const std::string& bytes : cases) {
    EXPECT_FALSE(ParseRegFile(bytes).has_value()) << bytes.substr(0, 200);
  }
}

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
  const std::optional<RegDocument> document = ParseRegFile(text);
  ASSERT_TRUE(document.has_value());
  const std::vector<RegKey> expected = {{u"HKEY_CURRENT_USER\\AB", {}},
                                        {u"HKEY_CURRENT_USER\\C", {{u"y", 3u}}},
                                        {u"HKEY_CURRENT_USER\\A", {{u"z", 4u}}}};
  EXPECT_EQ(document->Keys(), expected);
}

TEST(RegFile, MatchesKeysAndNamesWithoutCaseAndKeepsTheFirstSpelling) {
  RegDocument document;
  ASSERT_TRUE(document.Set(u"HKEY_CURRENT_USER\\Software\\Vel", u"Language", 1u));
  ASSERT_TRUE(document.Set(u"hkey_current_user\\SOFTWARE\\vel", u"LANGUAGE", 2u));
  EXPECT_TRUE(document.KeyExists(u"HKEY_CURRENT_USER\\software"));
  EXPECT_FALSE(document.KeyExists(u"HKEY_CURRENT_USER\\Soft"));
  const std::vector<RegKey> expected = {{u"HKEY_CURRENT_USER\\Software\\Vel", {{u"Language", 2u}}}};
  EXPECT_EQ(document.Keys(), expected);
}

TEST(RegFile, RefusesNamesAndPathsThatWouldBreakALine) {
  RegDocument document;
  EXPECT_FALSE(document.Set(u"HKEY_CURRENT_USER\\A", u"two\nlines", 1u));
  EXPECT_FALSE(document.Set(u"HKEY_CURRENT_USER\\A\r\n[HKEY_CURRENT_USER\\B", u"x", 1u));
  EXPECT_FALSE(document.AddKey(u"HKEY_CURRENT_USER\\A\\"));
  EXPECT_TRUE(document.Keys().empty());
}

TEST(RegFile, WritesLikeRegeditInUtf8WithCrLf) {
  RegDocument document;
  document.Set(kKey, u"AutoRun", 0u);
  document.Set(kKey, u"Path", u"C:\\Vel \"x\"");
  document.Set(kKey, u"Fx", static_cast<uint32_t>(-40));
  document.Set(kKey, u"", u"\u00E9");
  document.Set(kKey, u"Two lines", u"a\nb");
  document.Set(kKey, u"AutoRun", 1u);  // keeps its place
  document.AddKey(u"HKEY_CURRENT_USER\\Software\\Empty");
  document.Set(u"HKEY_CURRENT_USER\\Software\\Bytes", u"Multi", RegOtherValue{7, {0x61, 0, 0, 0}});

  EXPECT_EQ(FormatRegFile(document),
            "Windows Registry Editor Version 5.00\r\n"
            "\r\n"
            "[HKEY_CURRENT_USER\\Software\\Brontavellicor\\Velmorant]\r\n"
            "\"AutoRun\"=dword:00000001\r\n"
            "\"Path\"=\"C:\\\\Vel \\\"x\\\"\"\r\n"
            "\"Fx\"=dword:ffffffd8\r\n"
            "@=\"\xC3\xA9\"\r\n"
            "\"Two lines\"=hex(1):61,00,0a,00,62,00,00,00\r\n"
            "\r\n"
            "[HKEY_CURRENT_USER\\Software\\Empty]\r\n"
            "\r\n"
            "[HKEY_CURRENT_USER\\Software\\Bytes]\r\n"
            "\"Multi\"=hex(7):61,00,00,00\r\n"
            "\r\n");
}

TEST(RegFile, ReadsBackWhatItWrites) {
  RegDocument document;
  document.Set(kKey, u"Min", 0x80000000u);
  document.Set(kKey, u"Max", 0xFFFFFFFFu);
  document.Set(kKey, u"Empty", u"");
  document.Set(kKey, u"Odd \\ \"name\"", u"\\\\server\\share\\\"x\"\\");
  document.Set(kKey, u"Persian", u"\u0633\u0627\u0639\u062A \U0001F550");
  document.Set(kKey, u"Lines", u"one\r\ntwo\n");
  document.Set(kKey, u"", 7u);
  std::vector<uint8_t> long_bytes(300);
  for (std::size_t i = 0; i < long_bytes.size(); ++i) long_bytes[i] = static_cast<uint8_t>(i);
  document.Set(kKey, u"Long", RegOtherValue{3, long_bytes});
  document.Set(kKey, u"None", RegOtherValue{0, {}});
  document.AddKey(u"HKEY_CURRENT_USER\\Software\\Empty");

  const std::string written = FormatRegFile(document);
  for (std::size_t start = 0, end; (end = written.find("\r\n", start)) != std::string::npos;
       start = end + 2) {
    EXPECT_LE(end - start, 80u) << "regedit wraps long byte lists";
  }
  const std::optional<RegDocument> read = ParseRegFile(written);
  ASSERT_TRUE(read.has_value()) << written;
  EXPECT_EQ(read->Keys(), document.Keys());
}

}  // namespace
}  // namespace velmorant
