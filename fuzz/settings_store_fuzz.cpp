// Any bytes as the settings file: loading and saving the settings must keep
// every other key as it was, and what was saved must load back the same.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/ports/auto_start_entry.h"
#include "app/settings_store.h"
#include "common/utf8.h"
#include "platform/linux/file_registry.h"
#include "platform/linux/reg_file.h"
#include "property.h"
#include "quiet_stderr.h"
#include "scratch_folder.h"

namespace velmorant {
namespace {

constexpr std::u16string_view kProgramPath = u"/opt/velmorant/bin/velmorant";

// The start-at-log-on entry is not what is fuzzed here.
class NoAutoStart final : public AutoStartEntry {
 public:
  bool Set(std::u16string_view) override { return true; }
  bool Remove() override { return true; }
};

// Paths and names match without regard to ASCII case, as in the registry.
std::u16string Fold(std::u16string_view text) {
  std::u16string folded(text);
  std::transform(folded.begin(), folded.end(), folded.begin(), [](char16_t c) {
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
  });
  return folded;
}

// The store owns the settings key and whatever is below it.
bool IsTheStoresKey(std::u16string_view path) {
  static const std::u16string settings =
      Fold(std::u16string(u"HKEY_CURRENT_USER") + std::u16string(kSettingsKeyPath));
  const std::u16string folded = Fold(path);
  return folded == settings || folded.starts_with(settings + u'\\');
}

void WriteFile(const std::string& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::optional<std::string> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void RequireOtherKeysKept(const std::vector<RegKey>& before, const std::string& saved_bytes) {
  const RegFileContent saved = ParseRegFile(saved_bytes);
  std::map<std::u16string, RegKey> saved_keys;
  for (RegKey& key : saved.document.Keys()) saved_keys.emplace(Fold(key.path), std::move(key));

  for (const RegKey& key : before) {
    if (IsTheStoresKey(key.path)) continue;
    const std::string where = "[" + ToUtf8(key.path) + "]";
    const auto found = saved_keys.find(Fold(key.path));
    Require(found != saved_keys.end(), "the save lost the key " + where);
    Require(found->second.path == key.path,
            "the save respelt the key " + where + " as [" + ToUtf8(found->second.path) + "]");
    for (const RegValue& value : key.values) {
      const auto& kept = found->second.values;
      const auto same = std::find(kept.begin(), kept.end(), value);
      Require(same != kept.end(), "the save lost or changed " + Describe(value) + " in " + where);
    }
  }
}

void CheckOneInput(const std::string& input) {
  static const ScratchFolder folder;
  static const std::string file = folder.path() + "/Velmorant.reg";
  static const std::string bad_copy = file + ".bad";
  folder.Empty();

  WriteFile(file, input);
  const RegFileContent read = ParseRegFile(input);

  AppSettings settings;
  {
    const QuietStderr quiet;
    FileRegistry registry(file);
    NoAutoStart auto_start;
    LoadSettings(registry, settings);
    SaveSettings(registry, auto_start, settings, kProgramPath);
  }
  const std::optional<std::string> saved = ReadFile(file);
  Require(saved.has_value(), "the settings file is gone after a save");
  const bool replaced = *saved != input;

  if (replaced) RequireOtherKeysKept(read.document.Keys(), *saved);
  if (replaced && read.skipped_lines > 0) {
    Require(ReadFile(bad_copy) == input,
            "the file had lines that cannot be read, yet was replaced without a .bad copy of it");
  }

  // When the save was refused the file is as it was, and loading it again
  // gives what the first load gave, which is what was saved.
  AppSettings reloaded;
  {
    const QuietStderr quiet;
    FileRegistry registry(file);
    LoadSettings(registry, reloaded);
  }
  Require(reloaded == settings, "the settings saved do not load back the same");

  folder.Empty();
}

}  // namespace
}  // namespace velmorant

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  velmorant::CheckOneInput(std::string(reinterpret_cast<const char*>(data), size));
  return 0;
}
