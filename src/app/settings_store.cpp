#include "app/settings_store.h"

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <variant>

namespace velmorant {
namespace {

constexpr std::u16string_view kVersionName = u"Version";
constexpr std::u16string_view kPathName = u"Path";

// "Hide" is stored the other way round from the field it feeds.
struct Negated {
  bool* flag;
};

// The field that one REG_DWORD value of the settings key feeds.
using Target = std::variant<int32_t*, ColorRef*, bool*, Negated>;

struct StoredValue {
  std::u16string_view name;
  Target target;
};

template <typename... Fs>
struct Overloaded : Fs... {
  using Fs::operator()...;
};
// Aggregate deduction alone is not enough for clang 14 or older MSVC.
template <typename... Fs>
Overloaded(Fs...) -> Overloaded<Fs...>;

// Indexes into StoredValues(), in the order LoadSettings reads them.
enum Slot : std::size_t {
  kLanguage,
  kOnTop,
  kHide,
  kAutoRun,
  kFx,
  kFy,
  kFw,
  kFh,
  kHandsColor,
  kFrameColor,
  kSpotsColor,
  kDotsColor,
  kPinColor,
  kSecColor,
  kBKColor,
  kBLB,
  kBLT,
  kFrame,
  kSpots,
  kDots,
  kSec,
  kSlotCount
};
static_assert(kSlotCount <= 32, "SettingsLoad::written has a bit for each value");

std::array<StoredValue, kSlotCount> StoredValues(AppSettings& s) {
  FaceSettings& f = s.face;
  return {{
      {u"Language", &s.language},
      {u"OnTop", &s.on_top},
      {u"Hide", Negated{&s.clock_shown}},
      {u"AutoRun", &s.auto_run},
      {u"Fx", &s.left},
      {u"Fy", &s.top},
      {u"Fw", &s.width},
      {u"Fh", &s.height},
      {u"HandsColor", &f.HandsColor},
      {u"FrameColor", &f.FrameColor},
      {u"SpotsColor", &f.SpotsColor},
      {u"DotsColor", &f.DotsColor},
      {u"PinColor", &f.PinColor},
      {u"SecColor", &f.SecColor},
      {u"BKColor", &f.BKColor},
      {u"BLB", &f.BLB},
      {u"BLT", &f.BLT},
      {u"Frame", &f.Frame},
      {u"Spots", &f.Spots},
      {u"Dots", &f.Dots},
      {u"Sec", &f.Sec},
  }};
}

// SaveSettings writes "AutoRun", "Path" and "Version" first, then these.
constexpr std::array kSaveOrderAfterVersion = {
    kLanguage, kHandsColor, kFrameColor, kSpotsColor, kDotsColor, kSecColor, kPinColor,
    kBKColor,  kFrame,      kSpots,      kDots,       kSec,       kBLB,      kBLT,
    kHide,     kOnTop,      kFx,         kFy,         kFw,        kFh,
};

int32_t ToDword(const Target& target) {
  return std::visit(Overloaded{
                        [](int32_t* value) { return *value; },
                        [](ColorRef* color) { return static_cast<int32_t>(*color); },
                        [](bool* flag) { return int32_t{*flag ? 1 : 0}; },
                        [](Negated negated) { return int32_t{*negated.flag ? 0 : 1}; },
                    },
                    target);
}

void FromDword(const Target& target, int32_t dword) {
  std::visit(Overloaded{
                 [dword](int32_t* value) { *value = dword; },
                 [dword](ColorRef* color) { *color = static_cast<ColorRef>(dword); },
                 [dword](bool* flag) { *flag = dword != 0; },
                 [dword](Negated negated) { *negated.flag = dword == 0; },
             },
             target);
}

// An absent "Version", or one that is not the text we write, both mean a
// layout this program does not know.
bool HasCurrentVersion(RegistryKey& key) {
  const RegistryRead<std::u16string> version = key.ReadString(kVersionName);
  const std::u16string* text = std::get_if<std::u16string>(&version);
  return text != nullptr && *text == kSettingsVersion;
}

// A value the load never looked at, and that this run left as the load did.
bool UnknownAndUnchanged(Slot slot, const AppSettings& settings, const SettingsLoad& load) {
  if (slot < load.looked_at || (load.written & (uint32_t{1} << slot)) != 0) return false;
  AppSettings now = settings;
  AppSettings then = load.in_force;
  return ToDword(StoredValues(now)[slot].target) == ToDword(StoredValues(then)[slot].target);
}

// Stops at the first failed write; the rest of the key is left as it was.
// A stored value the load never looked at and the run did not change is kept;
// one that is not there is written, so that the next load reads on past it.
enum class AutoRunWrite { kKept, kWritten, kFailed };

// Returns what became of "AutoRun".
AutoRunWrite WriteValues(RegistryKey& key, const AppSettings& settings,
                         std::u16string_view program_path, SettingsLoad& load) {
  AppSettings copy = settings;
  const auto values = StoredValues(copy);
  const auto kept = [&](Slot slot) {
    return UnknownAndUnchanged(slot, settings, load) &&
           !std::holds_alternative<ValueAbsent>(key.ReadDword(values[slot].name));
  };
  const auto write = [&](Slot slot) {
    if (kept(slot)) return true;
    if (!key.WriteDword(values[slot].name, ToDword(values[slot].target))) return false;
    load.written |= uint32_t{1} << slot;
    return true;
  };
  const AutoRunWrite auto_run = kept(kAutoRun) ? AutoRunWrite::kKept : AutoRunWrite::kWritten;
  if (auto_run == AutoRunWrite::kWritten && !write(kAutoRun)) return AutoRunWrite::kFailed;
  if (!key.WriteString(kPathName, program_path) ||
      !key.WriteString(kVersionName, kSettingsVersion)) {
    return auto_run;
  }
  for (Slot slot : kSaveOrderAfterVersion) {
    if (!write(slot)) break;
  }
  return auto_run;
}

}  // namespace

SettingsLoad LoadSettings(Registry& registry, AppSettings& settings) {
  const auto done = [&](std::size_t looked_at) { return SettingsLoad{settings, looked_at}; };
  std::unique_ptr<RegistryKey> key = registry.OpenKey(kSettingsKeyPath);
  if (key == nullptr) return done(kSlotCount);
  if (!HasCurrentVersion(*key)) {
    key.reset();
    registry.DeleteKey(kSettingsKeyPath);
    return done(kSlotCount);
  }
  const auto values = StoredValues(settings);
  for (std::size_t i = 0; i < values.size(); ++i) {
    const RegistryRead<int32_t> read = key->ReadDword(values[i].name);
    const int32_t* dword = std::get_if<int32_t>(&read);
    if (dword == nullptr) return done(i + 1);
    FromDword(values[i].target, *dword);
  }
  return done(kSlotCount);
}

void SaveSettings(Registry& registry, AutoStartEntry& auto_start, const AppSettings& settings,
                  std::u16string_view program_path) {
  SettingsLoad everything_read;
  SaveSettings(registry, auto_start, settings, program_path, everything_read);
}

void SaveSettings(Registry& registry, AutoStartEntry& auto_start, const AppSettings& settings,
                  std::u16string_view program_path, SettingsLoad& load) {
  bool auto_run_kept = UnknownAndUnchanged(kAutoRun, settings, load);
  bool auto_run = settings.auto_run;
  if (std::unique_ptr<RegistryKey> key = registry.CreateKey(kSettingsKeyPath)) {
    const AutoRunWrite written = WriteValues(*key, settings, program_path, load);
    auto_run_kept = written == AutoRunWrite::kKept;
    key.reset();  // saved as it goes
    // The entry follows what the store holds now: another copy's save (on
    // another display) may have left its own choice there, which the merge
    // of the settings file keeps.
    if (written == AutoRunWrite::kWritten) {
      if (std::unique_ptr<RegistryKey> saved = registry.OpenKey(kSettingsKeyPath)) {
        const RegistryRead<int32_t> stored = saved->ReadDword(u"AutoRun");
        if (const int32_t* value = std::get_if<int32_t>(&stored)) auto_run = *value != 0;
      }
    }
  }
  // Stored settings that could not be read said nothing of the entry: a
  // check mark at its default must not remove one the user made.
  if (registry.LoadFailed() || auto_run_kept) return;
  if (auto_run) {
    std::u16string command = u"\"";
    command.append(program_path);
    command += u'"';
    auto_start.Set(command);
  } else {
    auto_start.Remove();
  }
}

}  // namespace velmorant
