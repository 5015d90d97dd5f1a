#include "platform/linux/file_registry.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <string>
#include <variant>
#include <vector>

#include "app/settings_store.h"
#include "fakes/fake_registry.h"
#include "platform/linux/reg_file.h"
#include "platform/linux/temp_folder.h"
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
    "\r\n"
    "[HKEY_CURRENT_USER\\Software\\Other]\r\n"
    "\"Kept\"=hex(2):25,00,00,00\r\n";

template <typename T>
bool IsOtherType(const RegistryRead<T>& read) {
  return std::holds_alternative<ValueOfOtherType>(read);
}

RegDocument ParseFile(const std::string& path) {
  std::optional<RegDocument> document = ParseRegFile(ReadBytes(path));
  EXPECT_TRUE(document.has_value()) << ReadBytes(path);
  return document ? std::move(*document) : RegDocument();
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

  EXPECT_EQ(ReadBytes(file_),
            "Windows Registry Editor Version 5.00\r\n\r\n"
            "[HKEY_CURRENT_USER\\Software\\Brontavellicor\\Velmorant]\r\n"
            "\"Fx\"=dword:ffffffd8\r\n"
            "\"Version\"=\"2\"\r\n"
            "\r\n");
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

TEST_F(FileRegistryTest, KeepsWhatItDoesNotKnowWhenSaving) {
  WriteBytes(file_, kExample);
  std::unique_ptr<RegistryKey> key = registry_.OpenKey(kSettingsKeyPath);
  ASSERT_NE(key, nullptr);
  EXPECT_TRUE(key->WriteDword(u"Language", 0));
  key.reset();

  RegDocument expected = *ParseRegFile(kExample);
  expected.Set(kFileKey, u"Language", 0u);
  EXPECT_EQ(ParseFile(file_).Keys(), expected.Keys());
}

TEST_F(FileRegistryTest, SeesAnEditMadeBetweenRuns) {
  registry_.CreateKey(kSettingsKeyPath)->WriteDword(u"Language", 1);
  WriteBytes(file_, kExample);
  EXPECT_EQ(std::get<int32_t>(registry_.OpenKey(kSettingsKeyPath)->ReadDword(u"Language")), 2);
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

TEST_F(FileRegistryTest, TreatsAnUnreadableFileAsNoKeysAndReplacesItOnSave) {
  const std::string cases[] = {
      "\x89PNG\r\n\x1A\n",
      kExample.substr(0, kExample.find("dword:ffff") + 10),
      kExample + ";" + std::string(kMaxRegFileBytes, 'x'),
  };
  for (const std::string& bytes : cases) {
    WriteBytes(file_, bytes);
    EXPECT_EQ(registry_.OpenKey(kSettingsKeyPath), nullptr);
    AppSettings settings;
    LoadSettings(registry_, settings);
    EXPECT_EQ(settings, AppSettings());
    FakeAutoStart auto_start;
    SaveSettings(registry_, auto_start, settings, u"/usr/local/bin/velmorant");
    EXPECT_EQ(std::get<std::u16string>(registry_.OpenKey(kSettingsKeyPath)->ReadString(u"Path")),
              u"/usr/local/bin/velmorant");
  }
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
  AppSettings defaults;
  LoadSettings(next_run, defaults);
  EXPECT_EQ(defaults, AppSettings());
  const std::vector<RegKey> left = {{u"HKEY_CURRENT_USER\\Software\\Other", {}}};
  EXPECT_EQ(ParseFile(file_).Keys(), left);
}

TEST_F(FileRegistryTest, RemovesTemporariesLeftByAKilledSave) {
  WriteBytes(folder_ + "/.Velmorant.reg.tmp-a1B2c3", "half");
  WriteBytes(folder_ + "/notes.txt", "mine");
  registry_.CreateKey(kSettingsKeyPath)->WriteDword(u"Fx", 1);
  EXPECT_EQ(NamesIn(folder_), (std::vector<std::string>{"Velmorant.reg", "notes.txt"}));
}

TEST_F(FileRegistryTest, CreatesNoKeyWhereTheFolderCannotBeMade) {
  WriteBytes(folder_, "a file where the folder belongs");
  EXPECT_EQ(registry_.CreateKey(kSettingsKeyPath), nullptr);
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
