#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "render/face_settings.h"

namespace velmorant {

// One named entry of a colour box's drop-down list.
struct ColorBoxEntry {
  std::u16string_view name;
  ColorRef color;
};

// A colour box lists a custom entry first, holding whatever colour the user
// picked in the system's colour dialog, then these: the 16 standard colours
// and the 4 extended ones.
inline constexpr std::u16string_view kCustomColorName = u"Custom...";
inline constexpr size_t kStandardColorCount = 16;
inline constexpr std::array<ColorBoxEntry, 20> kNamedColors{{
    {u"Black", 0x000000}, {u"Maroon", 0x000080},      {u"Green", 0x008000},
    {u"Olive", 0x008080}, {u"Navy", 0x800000},        {u"Purple", 0x800080},
    {u"Teal", 0x808000},  {u"Gray", 0x808080},        {u"Silver", 0xC0C0C0},
    {u"Red", 0x0000FF},   {u"Lime", 0x00FF00},        {u"Yellow", 0x00FFFF},
    {u"Blue", 0xFF0000},  {u"Fuchsia", 0xFF00FF},     {u"Aqua", 0xFFFF00},
    {u"White", 0xFFFFFF}, {u"Money Green", 0xC0DCC0}, {u"Sky Blue", 0xF0CAA6},
    {u"Cream", 0xF0FBFF}, {u"Medium Gray", 0xA4A0A0},
}};

// Entries of a whole list: the custom one at index 0, then kNamedColors.
inline constexpr size_t kColorBoxEntryCount = 1 + kNamedColors.size();
inline constexpr size_t kCustomColorIndex = 0;

// The list index that shows this colour: the named entry with exactly this
// value, or the custom entry when no named entry has it.
size_t ColorBoxIndexOf(ColorRef color);

}  // namespace velmorant
