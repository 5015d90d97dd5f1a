/*
 * Tests the information dialog through fakes: the dialog writes its texts, colours, positions and
 * glass settings to a FakeInfoView and opens its link through a RecordingShell. FormCreate
 * receives the glass flag, the pixel density and a measuring function; FakeMeasure stands in for a
 * real font, so expected positions can be worked out by hand. The layout tests depend on label
 * heights measured at 96 per inch as well as sizes at the actual density. The remaining tests
 * cover closing on deactivation and the link click.
 */
#include "dialogs/info_dialog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "common/text_lines.h"
#include "common/utf8.h"

namespace velmorant {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Pair;

// Keeps the last value set per label. Since the maps start empty and the optionals unset, a test
// can tell a setter that was never called from one called with an empty or false value.
class FakeInfoView : public InfoDialogView {
 public:
  void SetTitle(std::u16string_view text) override { title = text; }
  void SetLabelText(InfoLabel label, std::u16string_view text) override { texts[label] = text; }
  void SetLabelColor(InfoLabel label, ColorRef color) override { colors[label] = color; }
  void PlaceLabel(InfoLabel label, int32_t left, int32_t top) override {
    places[label] = {left, top};
  }
  void SetClientSize(int32_t width, int32_t height) override { client = {width, height}; }
  void SetGlass(bool on) override { glass = on; }
  void SetLabelGlow(InfoLabel label, int32_t size) override { glows[label] = size; }
  void Close() override { ++closes; }

  std::optional<std::u16string> title;
  std::map<InfoLabel, std::u16string> texts;
  std::map<InfoLabel, ColorRef> colors;
  std::map<InfoLabel, std::pair<int32_t, int32_t>> places;
  std::pair<int32_t, int32_t> client{};
  std::optional<bool> glass;
  std::map<InfoLabel, int32_t> glows;
  int closes = 0;
};

class RecordingShell : public Shell {
 public:
  void OpenWebAddress(std::u16string_view address) override { opened.emplace_back(address); }
  std::vector<std::u16string> opened;
};

// A font 7 pixels wide and 19 high at 96 pixels per inch, and at 144 not
// quite half as large again: the tops must come from the 96-dpi heights.
LabelSize FakeMeasure(std::u16string_view text, int32_t pixels_per_inch) {
  // Labels may hold several lines: width follows the longest line and height the number of lines,
  // so two lines are 38 pixels high at 96 per inch.
  const auto lines = SplitCrLf(std::u16string(text));
  size_t longest = 0;
  for (const auto& line : lines) longest = std::max(longest, line.size());
  const bool large = pixels_per_inch == 144;
  return {static_cast<int32_t>(longest) * (large ? 10 : 7),
          static_cast<int32_t>(lines.size()) * (large ? 28 : 19)};
}

// The dialog is built from the view and the shell, so both must be declared before it: members are
// constructed in this order and destroyed in reverse.
struct InfoDialogTest : ::testing::Test {
  FakeInfoView view;
  RecordingShell shell;
  InfoDialog dialog{view, shell};
};

TEST(InfoDialogTexts, TheBuildDateIsTheBuilds) {
  // 24 characters whatever the day: the day has two digits.
  const std::string text = ToUtf8(InfoBuildText());
  EXPECT_TRUE(std::regex_match(
      text, std::regex("Build date: (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) "
                       "[0-3][0-9], 20[0-9][0-9]")))
      << text;
}

TEST_F(InfoDialogTest, CreatesPlainDialogAt96Dpi) {
  dialog.FormCreate(false, 96, FakeMeasure);
  EXPECT_EQ(view.title, u"");
  EXPECT_EQ(view.texts[InfoLabel::Label1], InfoHeadingText());
  EXPECT_EQ(view.texts[InfoLabel::Label2], InfoLinkText());
  EXPECT_EQ(view.texts[InfoLabel::Label3], InfoBuildText());
  // ElementsAre matches the whole map, so this also requires that Label1 is given no colour at
  // all.
  EXPECT_THAT(view.colors,
              ElementsAre(Pair(InfoLabel::Label2, 0x800080u), Pair(InfoLabel::Label3, 0x800000u)));
  // Heights 38, 38 and 19; widths 168, 98 and 168.
  EXPECT_THAT(view.places, ElementsAre(Pair(InfoLabel::Label1, Pair(64, 16)),
                                       Pair(InfoLabel::Label2, Pair(64, 70)),
                                       Pair(InfoLabel::Label3, Pair(64, 140))));
  // The height is 96 plus the three label heights, 191 in all. The last label ends at 140 + 19 =
  // 159, which leaves 32 below it.
  EXPECT_EQ(view.client, std::make_pair(96 + 168, 96 + 38 + 38 + 19));
  EXPECT_EQ(view.glass, false);
  EXPECT_THAT(view.glows, IsEmpty());
  EXPECT_EQ(InfoDialog::IconX(96), 16);
}

TEST_F(InfoDialogTest, CreatesGlassDialogAt144Dpi) {
  // Here the source of the tops shows. Scaling the 96-dpi top of the second label gives 70 * 1.5 =
  // 105, whereas stacking 144-dpi heights would give 24 + 56 + 24 = 104.
  dialog.FormCreate(true, 144, FakeMeasure);
  // Tops 16, 70 and 140 in design pixels; sizes 240x56, 140x56, 240x28 at 144.
  EXPECT_THAT(view.places, ElementsAre(Pair(InfoLabel::Label1, Pair(96, 24)),
                                       Pair(InfoLabel::Label2, Pair(96, 105)),
                                       Pair(InfoLabel::Label3, Pair(96, 210))));
  EXPECT_EQ(view.client, std::make_pair(144 + 240, 144 + 56 + 56 + 28));
  EXPECT_EQ(view.glass, true);
  EXPECT_THAT(view.glows, ElementsAre(Pair(InfoLabel::Label1, 8), Pair(InfoLabel::Label2, 8),
                                      Pair(InfoLabel::Label3, 8)));
  EXPECT_EQ(InfoDialog::IconX(144), 24);
  EXPECT_EQ(dialog.Layout().label_tops[1], 105);
}

TEST(InfoDialogLayout, ClientGrowsByTheWidestLabel) {
  // The widest label is the third here and the second in the next set, so a width taken from one
  // fixed label would fail one of the two checks.
  const std::array<LabelSize, 3> sizes = {{{100, 10}, {120, 10}, {130, 10}}};
  EXPECT_EQ(LayOutInfoDialog(sizes, sizes, 96).client_width, 96 + 130);
  const std::array<LabelSize, 3> second = {{{100, 10}, {140, 10}, {130, 10}}};
  EXPECT_EQ(LayOutInfoDialog(second, second, 96).client_width, 96 + 140);
}

TEST_F(InfoDialogTest, ClosesOnlyWhenLosingActivation) {
  dialog.OnActivate(true);
  EXPECT_EQ(view.closes, 0);
  dialog.OnActivate(false);
  EXPECT_EQ(view.closes, 1);
}

TEST_F(InfoDialogTest, LinkOpensTheMakersAddress) {
  dialog.Label2Click();
  EXPECT_THAT(shell.opened, ElementsAre(u"https://brontavellicor.example"));
}

}  // namespace
}  // namespace velmorant
