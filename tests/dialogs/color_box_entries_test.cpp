/*
 * Checks the named colours and the lookup from a colour to its place in the colour box. Entry i of
 * kNamedColors sits at index i + 1, after the custom entry, which also takes any colour without a
 * name.
 */
#include "dialogs/color_box_entries.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "render/face_settings.h"

namespace velmorant {
namespace {

// The lookup goes by value, so two names for one colour would leave one of them impossible to
// find.
TEST(ColorBoxEntries, NamedColorsHaveDistinctNamesAndValues) {
  std::set<std::u16string_view> names;
  std::set<ColorRef> colors;
  for (const ColorBoxEntry& entry : kNamedColors) {
    names.insert(entry.name);
    colors.insert(entry.color);
    EXPECT_EQ(entry.color & ~0xFFFFFFu, 0u) << std::string(entry.name.begin(), entry.name.end());
  }
  EXPECT_EQ(names.size(), kNamedColors.size());
  EXPECT_EQ(colors.size(), kNamedColors.size());
  EXPECT_FALSE(names.contains(kCustomColorName));
}

TEST(ColorBoxEntries, ColorsKeepRedInTheLowByte) {
  struct Case {
    std::u16string_view name;
    ColorRef color;
  };
  for (const Case& c : {Case{u"Red", 0x0000FF}, Case{u"Blue", 0xFF0000}, Case{u"Navy", 0x800000},
                        Case{u"Maroon", 0x000080}, Case{u"Yellow", 0x00FFFF}}) {
    const size_t index = ColorBoxIndexOf(c.color);
    // Must stop the test here, because index - 1 below is meaningful only for a named entry.
    ASSERT_NE(index, kCustomColorIndex);
    EXPECT_EQ(kNamedColors[index - 1].name, c.name);
  }
}

TEST(ColorBoxEntries, IndexFindsNamedEntriesAfterTheCustomOne) {
  for (size_t i = 0; i < kNamedColors.size(); ++i) {
    EXPECT_EQ(ColorBoxIndexOf(kNamedColors[i].color), i + 1);
  }
  // Pins the border between the two groups: White closes the standard colours and Money Green
  // opens the extended ones.
  EXPECT_EQ(kNamedColors[kStandardColorCount - 1].name, u"White");
  EXPECT_EQ(kNamedColors[kStandardColorCount].name, u"Money Green");
}

TEST(ColorBoxEntries, UnnamedColorsFallToTheCustomEntry) {
  // The last two have bits above the 24 colour bits; masking them off would turn 0xFFFFFFFF into
  // white.
  for (ColorRef color : {0x804000u, 0x007FFFu, 0x000001u, 0x1000000u, 0xFFFFFFFFu}) {
    EXPECT_EQ(ColorBoxIndexOf(color), kCustomColorIndex) << std::hex << color;
  }
}

// The defaults use three of the extended colours; the box must show them by name.
TEST(ColorBoxEntries, DefaultFaceColorsThatAreNamedAreFound) {
  const FaceSettings defaults;
  EXPECT_NE(ColorBoxIndexOf(defaults.FrameColor), kCustomColorIndex);
  EXPECT_NE(ColorBoxIndexOf(defaults.SpotsColor), kCustomColorIndex);
  EXPECT_NE(ColorBoxIndexOf(defaults.PinColor), kCustomColorIndex);
  EXPECT_EQ(ColorBoxIndexOf(defaults.BKColor), kCustomColorIndex);
}

}  // namespace
}  // namespace velmorant
