#include "platform/linux/file_registry.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "app/settings_store.h"
#include "common/utf8.h"
#include "fakes/fake_registry.h"
#include "platform/linux/atomic_file.h"
#include "platform/linux/permission_bits.h"
#include "platform/linux/reg_file.h"
#include "platform/linux/temp_folder.h"
#include "platform/linux/utf16_bytes.h"
#include "platform/linux/xdg_paths.h"

namespace velmorant {
namespace {

constexpr std::u16string_view kFileKey = u"HKEY_CURRENT_USER\\Software\\Brontavellicor\\Velmorant";

const std::string kExample =
    "Windows Registry Editor Version 5.00\r\n"
    "\r\n"
    "[HKEY_CURRENT_USER\\Software\\Brontavellicor\\Velmorant]\r\n"
    "\"Version\"=\"2\"\r\n"
    "\"Language\"=dword:00000002\r\n"
    "\"Fx\"=dword:ffffffd8\r\n"
    "\"Binary\"=hex:01,02\r\n"
    "\"Expand\"=hex(2):25,00,00,00\r\n"
    "\"Multi\"=hex(7):61,00,00,00,00,00\r\n"
    "\"Qword\"=hex(b):01,00,00,00,00,00,00,00\r\n"
    "\"Padded\"=hex(1):32,00,00,00,00,00\r\n"
    "\r\n"
    "[HKEY_CURRENT_USER\\Software\\Other]\r\n"
    "\"Kept\"=hex(2):25,00,00,00\r\n";

template <typename T>
bool IsOtherType(const RegistryRead<T>& read) {
  return std::holds_alternative<ValueOfOtherType>(read);
}

RegDocument ParseFile(const std::string& path) {
  RegFileContent content = ParseRegFile(ReadBytes(path));
  EXPECT_EQ(content.skipped_lines, 0u) << ReadBytes(path);
  return std::move(content.document);
}

std::size_t LinesIn(const std::string& text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// The settings values in the order LoadSettings reads them, none at its default.
const std::vector<std::pair<std::string, std::string>> kStored = {
    {"Language", "00000000"},   {"OnTop", "00000001"},      {"Hide", "00000001"},
    {"AutoRun", "00000001"},    {"Fx", "ffffffd8"},         {"Fy", "00000007"},
    {"Fw", "0000012c"},         {"Fh", "00000384"},         {"HandsColor", "00000001"},
    {"FrameColor", "00000002"}, {"SpotsColor", "00000003"}, {"DotsColor", "00000004"},
    {"PinColor", "00000005"},   {"SecColor", "00000006"},   {"BKColor", "00070707"},
    {"BLB", "00000004"},        {"BLT", "00000003"},        {"Frame", "00000000"},
    {"Spots", "00000000"},      {"Dots", "00000000"},       {"Sec", "00000000"},
};

// What LoadSettings gives when it can read the first `count` of kStored.
AppSettings LoadedFirst(std::size_t count) {
  FakeRegistry registry;
  registry.SetString(kSettingsKeyPath, u"Version", u"2");
  for (std::size_t i = 0; i < count; ++i) {
    registry.SetDword(kSettingsKeyPath, ToUtf16(kStored[i].first),
                      static_cast<int32_t>(std::stoul(kStored[i].second, nullptr, 16)));
  }
  AppSettings settings;
  LoadSettings(registry, settings);
  return settings;
}

// A settings file as a user may have it, with a key this program does not know.
std::vector<std::string> SettingsLines() {
  std::vector<std::string> lines = {"Windows Registry Editor Version 5.00", "",
                                    "[HKEY_CURRENT_USER\\Software\\Brontavellicor\\Velmorant]",
                                    "\"Version\"=\"2\""};
  for (const auto& [name, hex] : kStored) lines.push_back("\"" + name + "\"=dword:" + hex);
  lines.insert(lines.end(), {"", "[HKEY_CURRENT_USER\\Software\\Other]", "\"Kept\"=\"yes\""});
  return lines;
}

std::string Joined(const std::vector<std::string>& lines, std::string_view end = "\r\n") {
  std::string text;
  for (const std::string& line : lines) text += line + std::string(end);
  return text;
}

// SettingsLines with the line that starts with `start` replaced.
std::string WithLine(std::string_view start, std::string_view line) {
  std::vector<std::string> lines = SettingsLines();
  for (std::string& each : lines) {
    if (each.starts_with(start)) each = line;
  }
  return Joined(lines);
}

class FileRegistryTest : public ::testing::Test {
 protected:
  TempFolder home_;
  const std::string file_ = SettingsFilePath(home_.path());
  const std::string folder_ = home_ / "Brontavellicor";
  FileRegistry registry_{file_};
};

TEST_F(FileRegistryTest, ReadsAFileThroughThePort) {
  WriteBytes(file_, kExample);
  const std::unique_ptr<RegistryKey> key = registry_.OpenKey(kSettingsKeyPath);
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(std::get<std::u16string>(key->ReadString(u"version")), u"2");
  EXPECT_EQ(std::get<int32_t>(key->ReadDword(u"Language")), 2);
  EXPECT_EQ(std::get<int32_t>(key->ReadDword(u"Fx")), -40);
  EXPECT_TRUE(std::holds_alternative<ValueAbsent>(key->ReadDword(u"Fy")));
  EXPECT_EQ(std::get<std::u16string>(key->ReadString(u"Padded")), u"2");  // up to the first NUL
  EXPECT_TRUE(IsOtherType(key->ReadDword(u"Version")));
  EXPECT_TRUE(IsOtherType(key->ReadString(u"Language")));
  for (const std::u16string_view name : {u"Binary", u"Expand", u"Multi", u"Qword"}) {
    EXPECT_TRUE(IsOtherType(key->ReadDword(name)));
    EXPECT_TRUE(IsOtherType(key->ReadString(name)));
  }
  EXPECT_NE(registry_.OpenKey(u"Software\\BRONTAVELLICOR\\velmorant"), nullptr);
  EXPECT_NE(registry_.OpenKey(u"\\Software\\Brontavellicor"), nullptr);  // a parent
  EXPECT_EQ(registry_.OpenKey(u"\\Software\\Brontavellicor\\Velmorant\\Sub"), nullptr);
  EXPECT_EQ(registry_.OpenKey(u"\\"), nullptr);
}

TEST_F(FileRegistryTest, WritesWhenTheChangingKeyGoesAndOnlyThen) {
  std::unique_ptr<RegistryKey> key = registry_.CreateKey(kSettingsKeyPath);
  ASSERT_NE(key, nullptr);
  EXPECT_TRUE(key->WriteDword(u"Fx", -40));
  EXPECT_TRUE(key->WriteString(u"Version", u"2"));
  EXPECT_FALSE(key->WriteString(u"Two\nlines", u"x"));
  EXPECT_TRUE(NamesIn(folder_).empty());
  key.reset();

  EXPECT_EQ(ReadBytes(file_), "\xFF\xFE" + Utf16Le(u"Windows Registry Editor Version 5.00\r\n\r\n"
                                                   u"[HKEY_CURRENT_USER\\Software\\Brontavellicor"
                                                   u"\\Velmorant]\r\n"
                                                   u"\"Fx\"=dword:ffffffd8\r\n"
                                                   u"\"Version\"=\"2\"\r\n"
                                                   u"\r\n"));
  EXPECT_EQ(NamesIn(folder_), std::vector<std::string>{"Velmorant.reg"});
  EXPECT_EQ(ModeOf(file_), 0600u);
  EXPECT_EQ(ModeOf(folder_), 0700u);

  // Reading alone leaves the file as the user wrote it.
  const std::string by_hand =
      "REGEDIT4\n[HKEY_CURRENT_USER\\Software\\Brontavellicor\\Velmorant]\n";
  WriteBytes(file_, by_hand);
  registry_.OpenKey(kSettingsKeyPath)->ReadDword(u"Fx");
  EXPECT_EQ(ReadBytes(file_), by_hand);
}

// A rewrite of the same settings could rename another program's
// half-written file into place: the file stays the very same file.
TEST_F(FileRegistryTest, ASaveThatChangesNothingWritesNothing) {
  const auto inode = [&] {
    struct stat st {};
    return ::stat(file_.c_str(), &st) == 0 ? st.st_ino : 0;
  };
  const std::string by_hand =
      "REGEDIT4\n[HKEY_CURRENT_USER\\Software\\Brontavellicor\\Velmorant]\n\"Fx\"=dword:5\n";
  WriteBytes(file_, by_hand);
  const auto before = inode();
  registry_.CreateKey(kSettingsKeyPath)->WriteDword(u"Fx", 5);
  EXPECT_EQ(ReadBytes(file_), by_hand);
  EXPECT_EQ(inode(), before);

  // Another program already wrote what this one changes.
  registry_.CreateKey(kSettingsKeyPath)->WriteDword(u"Fx", 6);
  FileRegistry other(file_);
  other.CreateKey(kSettingsKeyPath)->WriteDword(u"Fy", 7);
  const std::string theirs = ReadBytes(file_);
  const auto theirs_inode = inode();
  registry_.CreateKey(kSettingsKeyPath)->WriteDword(u"Fy", 7);
  EXPECT_EQ(inode(), theirs_inode);
  EXPECT_EQ(ReadBytes(file_), theirs);
}

// Two clocks on two displays share the file: the log-on entry follows what
// the file holds after each one's save, not the exiting clock's memory.
TEST_F(FileRegistryTest, TheLogOnEntryFollowsTheFileAfterTheSave) {
  for (const bool ticked : {true, false}) {
    SCOPED_TRACE(ticked ? "B ticks Auto Run" : "B clears it");
    std::filesystem::remove_all(folder_);
    {
      FileRegistry first(file_);
      AppSettings settings;
      settings.auto_run = !ticked;
      FakeAutoStart unused;
      SaveSettings(first, unused, settings, u"/usr/bin/velmorant");
    }
    FileRegistry a(file_);
    FileRegistry b(file_);
    AppSettings a_settings;
    AppSettings b_settings;
    SettingsLoad a_load = LoadSettings(a, a_settings);
    SettingsLoad b_load = LoadSettings(b, b_settings);
    FakeAutoStart entry;
    b_settings.auto_run = ticked;
    SaveSettings(b, entry, b_settings, u"/usr/bin/velmorant", b_load);
    EXPECT_EQ(entry.command.has_value(), ticked);
    SaveSettings(a, entry, a_settings, u"/usr/bin/velmorant", a_load);  // A exits unchanged
    FileRegistry next_start(file_);
    AppSettings next;
    LoadSettings(next_start, next);
    EXPECT_EQ(next.auto_run, ticked);
    EXPECT_EQ(entry.command.has_value(), ticked);
  }
}

TEST_F(FileRegistryTest, KeepsWhatItDoesNotKnowWhenSaving) {
  WriteBytes(file_, kExample);
  std::unique_ptr<RegistryKey> key = registry_.OpenKey(kSettingsKeyPath);
  ASSERT_NE(key, nullptr);
  EXPECT_TRUE(key->WriteDword(u"Language", 0));
  key.reset();

  RegDocument expected = ParseRegFile(kExample).document;
  expected.Set(kFileKey, u"Language", 0u);
  EXPECT_EQ(ParseFile(file_).Keys(), expected.Keys());
}

TEST_F(FileRegistryTest, SeesAnEditMadeBetweenRuns) {
  registry_.CreateKey(kSettingsKeyPath)->WriteDword(u"Language", 1);
  WriteBytes(file_, kExample);
  FileRegistry next_run(file_);
  EXPECT_EQ(std::get<int32_t>(next_run.OpenKey(kSettingsKeyPath)->ReadDword(u"Language")), 2);
}

// The settings as the file holds them after a save, read as the next start
// reads them.
AppSettings NextStartReads(const std::string& file) {
  FileRegistry next_run(file);
  AppSettings settings;
  LoadSettings(next_run, settings);
  return settings;
}

// The file could not be read when the clock started, and can be when it
// saves: the user's values must not give way to the defaults the clock ran
// with, nor the log-on entry be removed for a check mark nobody set.
TEST_F(FileRegistryTest, ValuesItCouldNotReadAtStartAreNotOverwrittenByDefaults) {
  const std::string users_file = Joined(SettingsLines());
  for (const bool missing_at_start : {false, true}) {
    SCOPED_TRACE(missing_at_start ? "missing at start" : "mode 000 at start");
    std::filesystem::remove_all(folder_);
    FileRegistry registry(file_);
    AppSettings settings;
    ::testing::internal::CaptureStderr();
    if (missing_at_start) {
      LoadSettings(registry, settings);
      WriteBytes(file_, users_file);  // a home folder synced late
    } else {
      WriteBytes(file_, users_file);
      std::filesystem::permissions(file_, std::filesystem::perms::none);
      {
        const PermissionBitsApply as_a_user;
        LoadSettings(registry, settings);
      }
      std::filesystem::permissions(file_, std::filesystem::perms::owner_read |
                                              std::filesystem::perms::owner_write);
    }
    EXPECT_EQ(settings, AppSettings());
    FakeAutoStart auto_start;
    auto_start.command = u"\"/usr/bin/velmorant\"";
    SaveSettings(registry, auto_start, settings, u"/usr/bin/velmorant");
    const std::string told = ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(NextStartReads(file_), LoadedFirst(kStored.size()));
    EXPECT_TRUE(ParseFile(file_).KeyExists(u"HKEY_CURRENT_USER\\Software\\Other"));
    if (missing_at_start) {
      // A file that was not there held nothing to lose: a newer file is merged
      // without a word of loss, and the entry follows what it holds after the
      // save, Auto Run on.
      EXPECT_EQ(auto_start.command, u"\"/usr/bin/velmorant\"");
      EXPECT_GT(auto_start.calls, 0);
    } else {
      EXPECT_EQ(auto_start.calls, 0);
      EXPECT_EQ(LinesIn(told), 2u) << told;  // at start, and at the save
      EXPECT_NE(told.find("Permission denied"), std::string::npos) << told;
    }
  }
}

// Another program (an editor, a second clock on another display, a sync
// tool) changed the file while the clock ran.
TEST_F(FileRegistryTest, ASaveKeepsWhatAnotherProgramChangedMeanwhile) {
  WriteBytes(file_, Joined(SettingsLines()));
  AppSettings settings;
  LoadSettings(registry_, settings);
  settings.on_top = false;  // the user's change in this run
  settings.face.BLT = 9;    // and one that the other program makes too

  std::vector<std::string> edited = SettingsLines();
  edited.insert(edited.begin() + 3, "; edited by hand");
  for (std::string& line : edited) {
    if (line.starts_with("\"Language\"")) line = "\"Language\"=dword:00000001";
    if (line.starts_with("\"BLT\"")) line = "\"BLT\"=dword:00000005";
  }
  edited.insert(edited.end(), {"", "[HKEY_CURRENT_USER\\Software\\New]", "\"Made\"=\"later\""});
  WriteBytes(file_, Joined(edited));

  ::testing::internal::CaptureStderr();
  FakeAutoStart auto_start;
  SaveSettings(registry_, auto_start, settings, u"/usr/bin/velmorant");
  const std::string told = ::testing::internal::GetCapturedStderr();

  AppSettings expected = LoadedFirst(kStored.size());
  expected.language = 1;
  expected.on_top = false;
  expected.face.BLT = 5;
  EXPECT_EQ(NextStartReads(file_), expected);
  const RegDocument saved = ParseFile(file_);
  EXPECT_TRUE(saved.KeyExists(u"HKEY_CURRENT_USER\\Software\\New"));
  EXPECT_NE(ReadBytes(file_).find(Utf16Le(u"; edited by hand\r\n")), std::string::npos);
  EXPECT_EQ(LinesIn(told), 1u) << told;
  EXPECT_NE(told.find("1 settings"), std::string::npos) << told;

  // The next save, with nothing changed by the user since, changes nothing.
  const std::string after_first = ReadBytes(file_);
  SaveSettings(registry_, auto_start, settings, u"/usr/bin/velmorant");
  EXPECT_EQ(ReadBytes(file_), after_first);
}

// A start that read the file while another program was rewriting it in place
// saw only its first lines, cut at a line end: the keys it did not see stay.
TEST_F(FileRegistryTest, AReadThatSawPartOfTheFileCostsNothingAtSave) {
  const std::vector<std::string> lines = SettingsLines();
  WriteBytes(file_, Joined({lines.begin(), lines.begin() + 8}));
  AppSettings settings;
  LoadSettings(registry_, settings);
  WriteBytes(file_, Joined(lines));
  FakeAutoStart auto_start;
  SaveSettings(registry_, auto_start, settings, u"/usr/bin/velmorant");
  EXPECT_EQ(*ParseFile(file_).Find(u"HKEY_CURRENT_USER\\Software\\Other", u"Kept"),
            RegData(u"yes"));
}

// A file read in UTF-8 grows when written in UTF-16; it must still be read
// back whole, or not be written.
TEST_F(FileRegistryTest, NeverWritesAFileItCannotReadBackWhole) {
  const auto padded_file = [](std::size_t values) {
    std::string text = Joined(SettingsLines()) + "[HKEY_CURRENT_USER\\Software\\Big]\r\n";
    for (std::size_t i = 0; i < values; ++i) {
      text += "\"v" + std::to_string(i) + "\"=\"" + std::string(40, 'x') + "\"\r\n";
    }
    return text;
  };
  // 700 KB in UTF-8, about twice that in UTF-16.
  const std::string large = padded_file(13000);
  WriteBytes(file_, large);
  {
    FileRegistry registry(file_);
    AppSettings settings;
    LoadSettings(registry, settings);
    settings.language = 1;
    FakeAutoStart auto_start;
    SaveSettings(registry, auto_start, settings, u"/usr/bin/velmorant");
  }
  EXPECT_GT(ReadBytes(file_).size(), large.size());
  const RegDocument saved = ParseFile(file_);
  EXPECT_EQ(saved.Keys(), [&] {
    RegDocument expected = ParseRegFile(large).document;
    expected.Set(kFileKey, u"Language", 1u);
    expected.Set(kFileKey, u"Path", u"/usr/bin/velmorant");
    return expected.Keys();
  }());

  // A file in UTF-8 past what is read of one: its start is read, and that is
  // said at start; the save writes what was read, and keeps the file as it
  // was beside it.
  const std::string huge = padded_file(kMaxUtf8RegFileBytes / 48 + 1000);
  WriteBytes(file_, huge);
  ::testing::internal::CaptureStderr();
  FileRegistry registry(file_);
  AppSettings settings;
  LoadSettings(registry, settings);
  const std::string told_at_start = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(told_at_start.find("larger than the clock reads"), std::string::npos)
      << told_at_start;
  settings.language = 0;
  FakeAutoStart auto_start;
  SaveSettings(registry, auto_start, settings, u"/usr/bin/velmorant");
  EXPECT_EQ(ReadBytes(file_ + ".bad"), huge);
  EXPECT_LE(ReadBytes(file_).size(), kMaxRegFileBytes);
  EXPECT_NE(ParseFile(file_).Find(kFileKey, u"Language"), nullptr);
  EXPECT_EQ(NextStartReads(file_).language, 0);
}

// A user pins settings by making the file read-only; other permissions the
// user chose stay as they were.
TEST_F(FileRegistryTest, LeavesAReadOnlyFileAloneAndKeepsTheFilesPermissions) {
  const std::string users_file = Joined(SettingsLines());
  WriteBytes(file_, users_file);
  std::filesystem::permissions(file_, std::filesystem::perms::owner_read |
                                          std::filesystem::perms::group_read |
                                          std::filesystem::perms::others_read);
  AppSettings settings;
  LoadSettings(registry_, settings);
  settings.language = 1;
  ::testing::internal::CaptureStderr();
  FakeAutoStart auto_start;
  SaveSettings(registry_, auto_start, settings, u"/usr/bin/velmorant");
  SaveSettings(registry_, auto_start, settings, u"/usr/bin/velmorant");
  const std::string told = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(ReadBytes(file_), users_file);
  EXPECT_EQ(ModeOf(file_), 0444u);
  EXPECT_EQ(LinesIn(told), 1u) << told;
  EXPECT_NE(told.find("read-only"), std::string::npos) << told;

  std::filesystem::permissions(file_, std::filesystem::perms::owner_read |
                                          std::filesystem::perms::owner_write |
                                          std::filesystem::perms::group_read);
  SaveSettings(registry_, auto_start, settings, u"/usr/bin/velmorant");
  EXPECT_EQ(NextStartReads(file_).language, 1);
  EXPECT_EQ(ModeOf(file_), 0640u);
}

// Two clocks (on two displays) that share one settings file save at the same
// moments, again and again: neither's save fails or loses the other's key.
TEST_F(FileRegistryTest, ProcessesSavingTheSameFileTogetherLoseNothing) {
  constexpr int kSaves = 150;
  std::filesystem::create_directories(folder_);
  std::vector<pid_t> children;
  for (const char* name : {"A", "B"}) {
    const std::string err = home_ / (std::string(name) + ".err");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      if (!freopen(err.c_str(), "w", stderr)) _exit(2);
      FileRegistry registry(file_);
      const std::u16string key = u"\\Software\\" + ToUtf16(name);
      for (int i = 0; i < kSaves; ++i) {
        const std::unique_ptr<RegistryKey> opened = registry.CreateKey(key);
        if (!opened || !opened->WriteDword(u"n", i)) _exit(3);
      }
      _exit(0);
    }
    children.push_back(child);
  }
  for (const pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  EXPECT_EQ(ReadBytes(home_ / "A.err"), "");
  EXPECT_EQ(ReadBytes(home_ / "B.err"), "");
  const RegDocument saved = ParseFile(file_);
  for (const std::u16string_view key : {u"HKEY_CURRENT_USER\\Software\\A",
                                        u"HKEY_CURRENT_USER\\Software\\B"}) {
    const RegData* last = saved.Find(key, u"n");
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(*last, RegData(static_cast<uint32_t>(kSaves - 1)));
  }
  EXPECT_EQ(NamesIn(folder_), std::vector<std::string>{"Velmorant.reg"});
}

TEST_F(FileRegistryTest, DeletesAKeyWithEverythingBelowIt) {
  {
    const std::unique_ptr<RegistryKey> key = registry_.CreateKey(u"\\Software\\A");
    registry_.CreateKey(u"\\Software\\A\\B\\C")->WriteDword(u"x", 1);
    registry_.CreateKey(u"\\Software\\AB")->WriteDword(u"x", 1);
  }
  EXPECT_TRUE(registry_.DeleteKey(u"\\software\\a"));
  EXPECT_FALSE(registry_.DeleteKey(u"\\Software\\A"));
  EXPECT_FALSE(registry_.DeleteKey(u"\\"));
  EXPECT_EQ(registry_.OpenKey(u"\\Software\\A\\B"), nullptr);
  const std::vector<RegKey> expected = {{u"HKEY_CURRENT_USER\\Software\\AB", {{u"x", 1u}}}};
  EXPECT_EQ(ParseFile(file_).Keys(), expected);
}

TEST_F(FileRegistryTest, LoadsWhatItCanReadAndKeepsAFileWithBadLinesAsABadCopy) {
  const std::vector<std::string> lines = SettingsLines();
  const std::string as_written = Joined(lines);
  const struct {
    const char* what;
    std::string bytes;
    std::size_t values_read;  // of kStored, in loading order
    bool bad_copy;
    bool too_large = false;  // told at start as well
  } cases[] = {
      {"as written", as_written, 21, false},
      {"six hex digits", WithLine("\"BKColor\"", "\"BKColor\"=dword:070707"), 21, false},
      {"one hex digit", WithLine("\"BLB\"", "\"BLB\"=dword:4"), 21, false},
      {"upper case, blanks", WithLine("\"BLT\"", "  \"BLT\" = DWORD:00000003"), 21, false},
      {"CR line ends", Joined(lines, "\r"), 21, false},
      {"UTF-16LE without a mark", Utf16Le(ToUtf16(as_written)), 21, false},
      {"a line of junk", WithLine("\"Fy\"", "\"Fy\"=dword:00000007\r\njunk"), 21, true},
      {"a bad BLB", WithLine("\"BLB\"", "\"BLB\"=dword:0000000g"), 15, true},
      {"a bad Language", WithLine("\"Language\"", "\"Language\"=dword:"), 0, true},
      {"a bad section line",
       WithLine("[HKEY_CURRENT_USER\\Software\\Brontavellicor",
                "[HKEY_CURRENT_USER\\Software\\Brontavellicor\\Velmorant"),
       0, true},
      {"over the limit", as_written + ";" + std::string(kMaxRegFileBytes, 'x'), 21, true, true},
      {"cut off", as_written.substr(0, as_written.size() - 4), 21, true},
      {"not a settings file", "\x89PNG\r\n\x1A\n", 0, true},
  };
  const std::string bad = file_ + ".bad";
  std::string last_bad;
  for (const auto& c : cases) {
    WriteBytes(file_, c.bytes);
    ::testing::internal::CaptureStderr();
    FileRegistry registry(file_);
    AppSettings loaded;
    LoadSettings(registry, loaded);
    EXPECT_EQ(loaded, LoadedFirst(c.values_read)) << c.what;
    FakeAutoStart auto_start;
    SaveSettings(registry, auto_start, loaded, u"/usr/bin/velmorant");
    const std::string told = ::testing::internal::GetCapturedStderr();

    // A bad copy is made exactly when a line was skipped, and replaces the
    // one before.
    if (c.bad_copy) last_bad = c.bytes;
    EXPECT_EQ(ReadBytes(bad), last_bad) << c.what;
    EXPECT_EQ(LinesIn(told), (c.bad_copy ? 1u : 0u) + (c.too_large ? 1u : 0u))
        << c.what << ": " << told;
    if (c.bad_copy) {
      EXPECT_NE(told.find(bad), std::string::npos) << told;
      EXPECT_EQ(ModeOf(bad), 0600u);
    }
    // The new file is whole and keeps the key this program does not know.
    const bool had_other = c.bytes != "\x89PNG\r\n\x1A\n";
    EXPECT_EQ(ParseFile(file_).KeyExists(u"HKEY_CURRENT_USER\\Software\\Other"), had_other)
        << c.what;
  }
}

TEST_F(FileRegistryTest, NeverReplacesAFileThatIsThereButCannotBeRead) {
  WriteBytes(file_, kExample);
  std::filesystem::permissions(file_, std::filesystem::perms::none);
  {
    const PermissionBitsApply as_a_user;
    EXPECT_EQ(registry_.OpenKey(kSettingsKeyPath), nullptr);
    AppSettings settings;
    LoadSettings(registry_, settings);
    EXPECT_EQ(settings, AppSettings());
    ::testing::internal::CaptureStderr();
    FakeAutoStart auto_start;
    SaveSettings(registry_, auto_start, settings, u"/usr/bin/velmorant");  // the session ends
    SaveSettings(registry_, auto_start, settings, u"/usr/bin/velmorant");  // the window goes
    const std::string told = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(LinesIn(told), 1u) << told;
    EXPECT_NE(told.find(file_), std::string::npos) << told;
  }
  EXPECT_EQ(ModeOf(file_), 0u);
  EXPECT_EQ(ReadBytes(file_), kExample);
  EXPECT_EQ(NamesIn(folder_), std::vector<std::string>{"Velmorant.reg"});

  // Nor is a FIFO in its place.
  std::filesystem::remove(file_);
  ASSERT_EQ(mkfifo(file_.c_str(), 0600), 0);
  ::testing::internal::CaptureStderr();
  registry_.CreateKey(kSettingsKeyPath)->WriteDword(u"Fx", 1);
  EXPECT_EQ(LinesIn(::testing::internal::GetCapturedStderr()), 1u);
  EXPECT_TRUE(std::filesystem::is_fifo(file_));
}

TEST_F(FileRegistryTest, WritesThroughSymbolicLinksAndKeepsThem) {
  // Velmorant.reg -> ../dotfiles/link.reg -> velmorant.reg, as a dotfile
  // manager may leave them.
  const std::string dotfiles = home_ / "dotfiles";
  const std::string target = dotfiles + "/velmorant.reg";
  WriteBytes(target, kExample);
  std::filesystem::create_directories(folder_);
  std::filesystem::create_symlink("velmorant.reg", dotfiles + "/link.reg");
  std::filesystem::create_symlink("../dotfiles/link.reg", file_);

  EXPECT_EQ(std::get<int32_t>(registry_.OpenKey(kSettingsKeyPath)->ReadDword(u"Fx")), -40);
  ASSERT_TRUE(registry_.OpenKey(kSettingsKeyPath)->WriteDword(u"Language", 0));
  EXPECT_EQ(std::filesystem::read_symlink(file_), "../dotfiles/link.reg");
  EXPECT_EQ(std::filesystem::read_symlink(dotfiles + "/link.reg"), "velmorant.reg");
  EXPECT_EQ(*ParseFile(target).Find(kFileKey, u"Language"), RegData(0u));
  EXPECT_EQ(NamesIn(dotfiles), (std::vector<std::string>{"link.reg", "velmorant.reg"}));
  EXPECT_EQ(NamesIn(folder_), std::vector<std::string>{"Velmorant.reg"});

  // A link to a file not made yet makes it.
  std::filesystem::remove(target);
  registry_.CreateKey(kSettingsKeyPath)->WriteDword(u"Fx", 1);
  EXPECT_TRUE(std::filesystem::is_symlink(file_));
  EXPECT_EQ(*ParseFile(target).Find(kFileKey, u"Fx"), RegData(1u));
}

TEST_F(FileRegistryTest, ALinkToAFileItCannotWriteIsAFailureToldOnce) {
  const std::string locked = home_ / "locked";
  WriteBytes(locked + "/velmorant.reg", kExample);
  std::filesystem::create_directories(folder_);
  std::filesystem::create_symlink(locked + "/velmorant.reg", file_);
  std::filesystem::permissions(
      locked, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  {
    const PermissionBitsApply as_a_user;
    AppSettings settings;
    LoadSettings(registry_, settings);
    EXPECT_EQ(settings.language, 2);
    settings.language = 0;
    ::testing::internal::CaptureStderr();
    FakeAutoStart auto_start;
    SaveSettings(registry_, auto_start, settings, u"/usr/bin/velmorant");
    SaveSettings(registry_, auto_start, settings, u"/usr/bin/velmorant");
    const std::string told = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(LinesIn(told), 1u) << told;
    EXPECT_NE(told.find("Permission denied"), std::string::npos) << told;
  }
  std::filesystem::permissions(locked, std::filesystem::perms::owner_all);
  EXPECT_EQ(ReadBytes(locked + "/velmorant.reg"), kExample);
  EXPECT_TRUE(std::filesystem::is_symlink(file_));
  EXPECT_EQ(NamesIn(locked), std::vector<std::string>{"velmorant.reg"});
}

TEST_F(FileRegistryTest, CarriesTheSettingsStoreAcrossRuns) {
  AppSettings saved;
  saved.language = 0;
  saved.on_top = true;
  saved.clock_shown = false;
  saved.auto_run = true;
  saved.left = -40;
  saved.top = 7;
  saved.width = 300;
  saved.height = 900;
  saved.face.BKColor = 0xFF070707;
  saved.face.BLB = -3;
  saved.face.Sec = false;
  FakeAutoStart auto_start;
  SaveSettings(registry_, auto_start, saved, u"/opt/vel morant/velmorant");

  const std::vector<RegKey> keys = ParseFile(file_).Keys();
  ASSERT_EQ(keys.size(), 1u);
  std::vector<std::u16string> names;
  for (const RegValue& value : keys[0].values) names.push_back(value.name);
  const std::vector<std::u16string> order = {
      u"AutoRun",    u"Path",      u"Version",  u"Language", u"HandsColor", u"FrameColor",
      u"SpotsColor", u"DotsColor", u"SecColor", u"PinColor", u"BKColor",    u"Frame",
      u"Spots",      u"Dots",      u"Sec",      u"BLB",      u"BLT",        u"Hide",
      u"OnTop",      u"Fx",        u"Fy",       u"Fw",       u"Fh"};
  EXPECT_EQ(names, order);

  FileRegistry next_run(file_);
  AppSettings loaded;
  LoadSettings(next_run, loaded);
  EXPECT_EQ(loaded, saved);

  // A layout from another version is dropped from the file at start.
  WriteBytes(file_,
             "REGEDIT4\n[HKEY_CURRENT_USER\\Software\\Brontavellicor\\Velmorant]\n"
             "\"Version\"=\"02\"\n\"Language\"=dword:00000000\n"
             "[HKEY_CURRENT_USER\\Software\\Other]\n");
  FileRegistry run_after(file_);
  AppSettings defaults;
  LoadSettings(run_after, defaults);
  EXPECT_EQ(defaults, AppSettings());
  const std::vector<RegKey> left = {{u"HKEY_CURRENT_USER\\Software\\Other", {}}};
  EXPECT_EQ(ParseFile(file_).Keys(), left);
}

// Saves of the settings file take turns under a lock, so every temporary
// found while holding it was left by a killed save. Without that lock (the
// autostart entry's writes) only old ones are: a young one may be another
// process's save, about to be renamed into place.
TEST_F(FileRegistryTest, RemovesTemporariesLeftByAKilledSave) {
  const auto leave_temporaries = [](const std::string& folder, const std::string& file) {
    const std::string killed = folder + "/." + file + ".tmp-a1B2c3";
    WriteBytes(killed, "half");
    std::filesystem::last_write_time(killed, std::filesystem::file_time_type::clock::now() -
                                                 std::chrono::minutes(2));
    WriteBytes(folder + "/." + file + ".tmp-d4E5f6", "young");
  };
  leave_temporaries(folder_, "Velmorant.reg");
  WriteBytes(folder_ + "/notes.txt", "mine");
  registry_.CreateKey(kSettingsKeyPath)->WriteDword(u"Fx", 1);
  EXPECT_EQ(NamesIn(folder_), (std::vector<std::string>{"Velmorant.reg", "notes.txt"}));

  const std::string autostart = home_ / "autostart";
  leave_temporaries(autostart, "velmorant.desktop");
  ASSERT_TRUE(WriteFileAtomically(autostart + "/velmorant.desktop", "[Desktop Entry]\n", 0644));
  EXPECT_EQ(NamesIn(autostart),
            (std::vector<std::string>{".velmorant.desktop.tmp-d4E5f6", "velmorant.desktop"}));
}

TEST_F(FileRegistryTest, CreatesNoKeyWhereTheFolderCannotBeMade) {
  WriteBytes(folder_, "a file where the folder belongs");
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(registry_.CreateKey(kSettingsKeyPath), nullptr);
  const std::string told = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(LinesIn(told), 1u) << told;
  EXPECT_NE(told.find(file_), std::string::npos) << told;
  EXPECT_NE(told.find("Not a directory"), std::string::npos) << told;
  FileRegistry nowhere("");
  EXPECT_EQ(nowhere.CreateKey(kSettingsKeyPath), nullptr);
  EXPECT_EQ(nowhere.OpenKey(kSettingsKeyPath), nullptr);
}

// Caps the size of any file this process writes, which stops a save even
// when the tests run as root and permissions do not.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    old_handler_ = signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, old_handler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_{};
  sighandler_t old_handler_;
};

TEST_F(FileRegistryTest, AFailedSaveLeavesThePreviousFileWhole) {
  WriteBytes(file_, kExample);
  {
    const FileSizeLimit limit(16);
    {
      const std::unique_ptr<RegistryKey> key = registry_.OpenKey(kSettingsKeyPath);
      ASSERT_NE(key, nullptr);
      EXPECT_TRUE(key->WriteString(u"Path", std::u16string(500, u'x')));
    }
    EXPECT_FALSE(registry_.DeleteKey(kSettingsKeyPath));
  }
  EXPECT_EQ(ReadBytes(file_), kExample);
  EXPECT_EQ(NamesIn(folder_), std::vector<std::string>{"Velmorant.reg"});

  // Nor can a save replace a folder that stands where the file should be.
  std::filesystem::remove(file_);
  std::filesystem::create_directory(file_);
  registry_.CreateKey(kSettingsKeyPath)->WriteDword(u"Fx", 1);
  EXPECT_TRUE(std::filesystem::is_directory(file_));
  EXPECT_EQ(NamesIn(folder_), std::vector<std::string>{"Velmorant.reg"});
}

}  // namespace
}  // namespace velmorant
