#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "app/settings_store.h"
#include "common/utf8.h"
#include "platform/linux/file_registry.h"
#include "platform/linux/reg_file.h"
#include "platform/linux/temp_folder.h"
#include "platform/linux/xdg_paths.h"

namespace velmorant {
namespace {

constexpr int kValues = 23;  // as many as the settings key holds

// Every value of the key gets `stamp`, so a file mixing two saves shows.
void SaveStamp(const std::string& file, int32_t stamp) {
  FileRegistry registry(file);
  const std::unique_ptr<RegistryKey> key = registry.CreateKey(kSettingsKeyPath);
  if (key == nullptr) return;
  for (int i = 0; i < kValues; ++i) key->WriteDword(u"Value" + ToUtf16(std::to_string(i)), stamp);
}

[[noreturn]] void SaveUntilKilled(const std::string& file, int32_t first_stamp) {
  // Bounded, in case the parent never gets to the kill.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  for (int32_t stamp = first_stamp; std::chrono::steady_clock::now() < deadline; ++stamp) {
    SaveStamp(file, stamp);
  }
  _exit(0);
}

// The one stamp the file holds; fails when the file is not whole.
std::optional<uint32_t> StampIn(const std::string& file) {
  const RegFileContent content = ParseRegFile(ReadBytes(file));
  if (content.skipped_lines > 0) return std::nullopt;
  const std::vector<RegKey> keys = content.document.Keys();
  if (keys.size() != 1 || keys[0].values.size() != kValues) return std::nullopt;
  const RegData& first = keys[0].values[0].data;
  for (const RegValue& value : keys[0].values) {
    if (value.data != first || !std::holds_alternative<uint32_t>(value.data)) return std::nullopt;
  }
  return std::get<uint32_t>(first);
}

TEST(FileRegistryCrash, AKilledSaveLeavesTheOldFileOrTheNewOneWhole) {
  const TempFolder home;
  const std::string file = SettingsFilePath(home.path());
  SaveStamp(file, 0);
  ASSERT_EQ(StampIn(file), 0u);

  std::mt19937 random(20240601);  // fixed, so that a failure repeats
  std::uniform_int_distribution<long> delay_ns(0, 4'000'000);
  int changes_seen = 0;
  uint32_t last = 0;
  for (int kill_number = 1; kill_number <= 200; ++kill_number) {
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) SaveUntilKilled(file, kill_number * 100'000);
    const timespec delay{0, delay_ns(random)};
    nanosleep(&delay, nullptr);
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);

    const std::optional<uint32_t> stamp = StampIn(file);
    ASSERT_TRUE(stamp.has_value()) << "after kill " << kill_number << ":\n" << ReadBytes(file);
    changes_seen += *stamp != last;
    last = *stamp;
  }
  RecordProperty("changes_seen", changes_seen);

  // Temporaries left by the kills go with the next save.
  SaveStamp(file, 1);
  EXPECT_EQ(NamesIn(home / "Brontavellicor"), std::vector<std::string>{"Velmorant.reg"});
}

}  // namespace
}  // namespace velmorant
