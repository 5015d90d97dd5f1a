#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/ports/auto_start_entry.h"
#include "app/ports/registry.h"
#include "render/face_settings.h"

namespace velmorant {

// Everything the program keeps between runs, as the settings store reads and
// writes it. Ranges are applied by the caller after loading.
struct AppSettings {
  int32_t language = 2;      // LanguageId as stored; may be out of range after a load
  bool on_top = false;       // "OnTop"; mirrors the check mark of Stayontop1
  bool clock_shown = true;   // "Hide", negated
  bool auto_run = false;     // "AutoRun"; the check mark of StartwithWindows1
  int32_t left = 0;          // "Fx"
  int32_t top = 0;           // "Fy"
  int32_t width = 0;         // "Fw"
  int32_t height = 0;        // "Fh"
  FaceSettings face;

  friend bool operator==(const AppSettings&, const AppSettings&) = default;
};

inline constexpr std::u16string_view kSettingsKeyPath = u"\\Software\\Brontavellicor\\Velmorant";
inline constexpr std::u16string_view kSettingsVersion = u"2";

// What a load left in force. Reading stops at the first value it cannot
// read: that value and those after it keep their defaults for the run, and
// the ones after it were never looked at.
struct SettingsLoad {
  AppSettings in_force;
  // How many values, in reading order, were read or found bad; the stored
  // values past them are unknown to the program. All of them by default.
  std::size_t looked_at = static_cast<std::size_t>(-1);
  // Values past those that a save of this run has written since, one bit
  // each in reading order: they hold this run's own, known values.
  uint32_t written = 0;
};

// Reads the settings over the defaults already in `settings`.
SettingsLoad LoadSettings(Registry& registry, AppSettings& settings);

// Writes the settings, then makes the start-at-log-on entry follow auto_run.
// A value the load never looked at, still at what was in force after the
// load, is not written: the default it runs with must not replace what is
// stored. The bad value itself is written with the value in force.
void SaveSettings(Registry& registry, AutoStartEntry& auto_start, const AppSettings& settings,
                  std::u16string_view program_path);
void SaveSettings(Registry& registry, AutoStartEntry& auto_start, const AppSettings& settings,
                  std::u16string_view program_path, SettingsLoad& load);

}  // namespace velmorant
