// The Linux side of the settings-travel test: writes and reads the Linux
// clock's settings file with the same store the Linux clock uses.
//
//   velmorant-reg-travel save FILE FX FY SIDE LANGUAGE BKCOLOR BLB SEC
//   velmorant-reg-travel load FILE   prints "FX FY SIDE LANGUAGE BKCOLOR BLB SEC"
//   velmorant-reg-travel path FILE   prints the stored "Path" in UTF-8
//
// The saved "Path" lies under a Persian folder name, as a Persian user's
// would: text outside ASCII must survive the registry editor both ways.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <variant>

#include "app/settings_store.h"
#include "common/utf8.h"
#include "platform/linux/file_registry.h"

namespace {

// The start-at-log-on entry stays out of the test.
class NoAutoStart final : public velmorant::AutoStartEntry {
 public:
  bool Set(std::u16string_view) override { return true; }
  bool Remove() override { return true; }
};

int32_t Number(const char* text) {
  return static_cast<int32_t>(std::strtoll(text, nullptr, 0));
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 2 ? argv[1] : "";
  if (command == "save" && argc == 10) {
    velmorant::FileRegistry registry(argv[2]);
    velmorant::AppSettings settings;
    settings.left = Number(argv[3]);
    settings.top = Number(argv[4]);
    settings.width = settings.height = Number(argv[5]);
    settings.language = Number(argv[6]);
    settings.face.BKColor = static_cast<velmorant::ColorRef>(Number(argv[7]));
    settings.face.SetBackLevel(Number(argv[8]));
    settings.face.Sec = Number(argv[9]) != 0;
    NoAutoStart auto_start;
    velmorant::SaveSettings(registry, auto_start, settings,
                            u"C:\\Programme\\\u0633\u0627\u0639\u062A\\Velmorant.exe");
    return 0;
  }
  if (command == "path" && argc == 3) {
    velmorant::FileRegistry registry(argv[2]);
    const auto key = registry.OpenKey(velmorant::kSettingsKeyPath);
    if (key == nullptr) return 1;
    const auto path = key->ReadString(u"Path");
    const auto* text = std::get_if<std::u16string>(&path);
    if (text == nullptr) return 1;
    std::printf("%s\n", velmorant::ToUtf8(*text).c_str());
    return 0;
  }
  if (command == "load" && argc == 3) {
    velmorant::FileRegistry registry(argv[2]);
    velmorant::AppSettings settings;
    velmorant::LoadSettings(registry, settings);
    std::printf("%d %d %d %d 0x%06x %d %d\n", settings.left, settings.top, settings.width,
                settings.language, static_cast<unsigned>(settings.face.BKColor), settings.face.BLB,
                settings.face.Sec ? 1 : 0);
    return 0;
  }
  std::fprintf(stderr,
               "usage: %s save FILE FX FY SIDE LANGUAGE BKCOLOR BLB SEC | load FILE | path FILE\n",
               argv[0]);
  return 2;
}
