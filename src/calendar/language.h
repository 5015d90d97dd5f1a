#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace velmorant {

// The interface language; also the row of every word table.
enum class LanguageId : int32_t { Persian = 0, Tajik = 1, English = 2 };

constexpr int kLanguageCount = 3;

// Stored numbers come from outside; only 0..2 name a language.
constexpr bool IsLanguageId(int64_t value) { return value >= 0 && value < kLanguageCount; }

// Index k of the popup menu captions.
enum class MenuCaption : int {
  Face = 0,
  Language = 1,
  OnTop = 2,
  Hide = 3,
  Show = 4,
  AutoRun = 5,
  Info = 6,
  Exit = 7,
};

// Index k of the dialog texts.
enum class DialogText : int {
  ColorChooserTitle = 0,
  NoCompositorNote = 1,  // under the Face dialog's blending controls
};

// Each table is one flat array of three rows (Persian, Tajik, English); entry
// k of language L sits at L * row length + k.
extern const std::array<std::u16string_view, 3 * 8> MenuCaptions;
extern const std::array<std::u16string_view, 3 * 2> DialogTexts;
extern const std::array<std::u16string_view, 3 * 2> AmPmWords;
extern const std::array<std::u16string_view, 3 * 7> WeekdayNames;
extern const std::array<std::u16string_view, 3 * 12> GregorianMonthNames;
extern const std::array<std::u16string_view, 3 * 12> SolarMonthNames;

template <size_t N>
std::u16string_view TableEntry(const std::array<std::u16string_view, N>& table,
                               LanguageId language, int k) {
  constexpr size_t row = N / kLanguageCount;
  return table.at(static_cast<size_t>(language) * row + static_cast<size_t>(k));
}

inline std::u16string_view MenuCaptionText(LanguageId language, MenuCaption caption) {
  return TableEntry(MenuCaptions, language, static_cast<int>(caption));
}

inline std::u16string_view DialogTextOf(LanguageId language, DialogText text) {
  return TableEntry(DialogTexts, language, static_cast<int>(text));
}

// Digits 0..9 become the extended Arabic-Indic digits U+06F0..U+06F9.
std::u16string ToPersianDigits(std::u16string_view text);

}  // namespace velmorant
