#pragma once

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

// Reads the settings over the defaults already in `settings`.
void LoadSettings(Registry& registry, AppSettings& settings);

// Writes every setting, then makes the start-at-log-on entry follow auto_run.
void SaveSettings(Registry& registry, AutoStartEntry& auto_start, const AppSettings& settings,
                  std::u16string_view program_path);

}  // namespace velmorant
