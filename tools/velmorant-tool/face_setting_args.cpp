/*
 * Turns one Name=Value string into a write to a FaceSettings. The name is looked up among the
 * colours, then the toggles, then the two levels, and the branch that matches sets the range its
 * value must parse within. The tables pair a name with a member pointer, so one loop serves all
 * the fields of a type. A rejected assignment throws before anything is stored.
 */
#include "face_setting_args.h"

#include <charconv>
#include <cstdint>
#include <string>

#include "tool_args.h"

namespace velmorant::tool {
namespace {

int64_t ParseNumber(std::string_view name, std::string_view text, int64_t low, int64_t high) {
  int base = 10;
  std::string_view digits = text;
  // The prefix counts only with something after it: 0x1F parses as 31, while a bare 0x stays
  // decimal and is rejected at the x.
  if (digits.size() > 2 && (digits.substr(0, 2) == "0x" || digits.substr(0, 2) == "0X")) {
    base = 16;
    digits.remove_prefix(2);
  }
  int64_t value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value,
                                            base);
  // from_chars stops quietly at the first character it can't use, so the end check is what rejects
  // 12abc. Both bounds are inclusive.
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() ||
      value < low || value > high) {
    throw UsageError("bad value '" + std::string(text) + "' for " + std::string(name));
  }
  return value;
}

}  // namespace

void ApplyFaceSetting(std::string_view assignment, FaceSettings& s) {
  // Only the first equals sign splits, so a later one belongs to the value and fails as a bad
  // number.
  const size_t equals = assignment.find('=');
  if (equals == std::string_view::npos) {
    throw UsageError("expected Name=Value, got '" + std::string(assignment) + "'");
  }
  const std::string_view name = assignment.substr(0, equals);
  const std::string_view value = assignment.substr(equals + 1);

  struct ColorField {
    std::string_view name;
    ColorRef FaceSettings::*field;
  };
  static constexpr ColorField kColors[] = {
      {"BKColor", &FaceSettings::BKColor},     {"FrameColor", &FaceSettings::FrameColor},
      {"SpotsColor", &FaceSettings::SpotsColor}, {"DotsColor", &FaceSettings::DotsColor},
      {"PinColor", &FaceSettings::PinColor},   {"HandsColor", &FaceSettings::HandsColor},
      {"SecColor", &FaceSettings::SecColor},
  };
  struct ToggleField {
    std::string_view name;
    bool FaceSettings::*field;
  };
  static constexpr ToggleField kToggles[] = {
      {"Frame", &FaceSettings::Frame},
      {"Spots", &FaceSettings::Spots},
      {"Dots", &FaceSettings::Dots},
      {"Sec", &FaceSettings::Sec},
  };

  for (const auto& color : kColors) {
    if (name == color.name) {
      s.*color.field = static_cast<ColorRef>(ParseNumber(name, value, 0, 0xFFFFFFFF));
      return;
    }
  }
  for (const auto& toggle : kToggles) {
    if (name == toggle.name) {
      s.*toggle.field = ParseNumber(name, value, 0, 1) != 0;
      return;
    }
  }
  // Levels outside their range are clamped, as stored levels are.
  if (name == "BLB") {
    // A number beyond 32 bits is refused as a bad value; only those that fit reach the clamp.
    s.SetBackLevel(ParseNumber(name, value, INT32_MIN, INT32_MAX));
  } else if (name == "BLT") {
    s.SetTotalLevel(ParseNumber(name, value, INT32_MIN, INT32_MAX));
  } else {
    throw UsageError("unknown setting '" + std::string(name) + "'");
  }
}

}  // namespace velmorant::tool
