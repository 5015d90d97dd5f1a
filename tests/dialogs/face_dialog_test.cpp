/*
 * Drives the face dialog with a fake view in place of the controls and a recording preview in
 * place of the clock. The dialog's handlers change a FaceSettings object that the preview also
 * refers to, then ask the preview to redraw. Because the preview copies the settings at each call,
 * the tests can tell whether a change was stored before drawing began.
 */
#include "dialogs/face_dialog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace velmorant {
namespace {

using ::testing::Each;
using ::testing::ElementsAre;

// Records each call together with the settings the clock would draw from.
class RecordingPreview : public ClockPreview {
 public:
  explicit RecordingPreview(const FaceSettings& settings) : settings_(settings) {}
  void RenderFace() override { Record("RenderFace"); }
  void RenderFrame() override { Record("RenderFrame"); }
  void Flip() override { Record("Flip"); }
  void ClockTimerTimer() override { Record("ClockTimerTimer"); }

  std::vector<std::string> calls;
  std::vector<FaceSettings> seen;

 private:
  // Copies the settings at the moment of the call; calls[i] and seen[i] belong together, so tests
  // clear both when they look at a single step.
  void Record(std::string call) {
    calls.push_back(std::move(call));
    seen.push_back(settings_);
  }
  const FaceSettings& settings_;
};

// The controls' state, indexed by component number. With `reentrant` set,
// loading a control runs its handler as a toolkit's change signal would.
class FakeFaceView : public FaceDialogView {
 public:
  void SetCaption(std::u16string_view text) override { caption = text; }
  void SetTrackBarPosition(FaceTrackBar bar, int32_t position) override {
    positions[static_cast<int>(bar)] = position;
    if (!reentrant) return;
    if (bar == FaceTrackBar::TrackBar1) reentrant->TrackBar1Change(position);
    if (bar == FaceTrackBar::TrackBar2) reentrant->TrackBar2Change(position);
  }
  void SelectColor(FaceColorBox box, ColorRef color) override {
    colors[static_cast<int>(box)] = color;
    // The handler reads all seven boxes, and those not loaded yet still hold black. A dialog that
    // did not ignore this call while loading would overwrite real colours with black.
    if (reentrant) reentrant->ColorBoxsChange();
  }
  ColorRef SelectedColor(FaceColorBox box) const override { return colors[static_cast<int>(box)]; }
  void SetLabelText(FaceLabel label, std::u16string_view text) override {
    labels[static_cast<int>(label)] = text;
  }
  void SetChecked(FaceCheckBox box, bool on) override {
    checks[static_cast<int>(box)] = on;
    if (!reentrant) return;
    switch (box) {
      case FaceCheckBox::CheckBox2:
        return reentrant->CheckBox2Click(on);
      case FaceCheckBox::CheckBox3:
        return reentrant->CheckBox3Click(on);
      case FaceCheckBox::CheckBox4:
        return reentrant->CheckBox4Click(on);
      case FaceCheckBox::CheckBox5:
        return reentrant->CheckBox5Click(on);
    }
  }

  FaceDialog* reentrant = nullptr;
  std::u16string caption;
  // These arrays have unused slots at the front because component numbers do not start at 0. The
  // optional tells a control that was never set from one set to 0 or false.
  std::array<std::optional<int32_t>, 3> positions{};
  std::array<ColorRef, 8> colors{};  // what a fresh colour box holds: black
  std::array<std::u16string, 4> labels{};
  std::array<std::optional<bool>, 6> checks{};
};

// Every field away from its default, each colour distinct.
FaceSettings Edited() {
  FaceSettings s;
  s.BKColor = 0x010101;
  s.FrameColor = 0x020202;
  s.SpotsColor = 0x030303;
  s.DotsColor = 0x040404;
  s.PinColor = 0x050505;
  s.HandsColor = 0x060606;
  s.SecColor = 0x070707;
  s.Frame = false;
  s.Spots = false;
  s.Dots = false;
  s.Sec = false;
  s.SetBackLevel(24);
  s.SetTotalLevel(8);
  return s;
}

// The order of the members matters: preview is built from settings, and dialog from all three
// before it, so each must already exist.
struct FaceDialogTest : ::testing::Test {
  FaceSettings settings;
  FakeFaceView view;
  RecordingPreview preview{settings};
  FaceDialog dialog{settings, view, preview};
};

// The result is position * 100 / 32 to the nearest whole number: 1 gives 3.125 and so 3, and 31
// gives 96.875 and so 97.
TEST(BlendingPercentage, RunsFromNoneToFull) {
  const std::pair<int32_t, int32_t> cases[] = {{0, 0},   {1, 3},   {8, 25},  {16, 50},
                                               {24, 75}, {31, 97}, {32, 100}};
  for (auto [position, percentage] : cases) {
    EXPECT_EQ(BlendingPercentage(position), percentage) << "position " << position;
  }
}

// TrackBar1 sets the whole window's blending, which needs a presentation
// only; TrackBar2 the back face's, which needs the face drawn again.
TEST_F(FaceDialogTest, TrackBarsShowAndStoreTheirBlending) {
  const struct {
    FaceTrackBar bar;
    int32_t position;
    std::u16string_view label;
    // Alpha runs against the position, from 255 at 0 down to 0 at 32; halfway is 127.5, which
    // becomes 128.
    int32_t alpha;
  } cases[] = {{FaceTrackBar::TrackBar1, 0, u"Total Blending : 0%", 255},
               {FaceTrackBar::TrackBar1, 16, u"Total Blending : 50%", 128},
               {FaceTrackBar::TrackBar2, 0, u"Backface Color ( Blending : 0% ):", 255},
               {FaceTrackBar::TrackBar2, 16, u"Backface Color ( Blending : 50% ):", 128},
               {FaceTrackBar::TrackBar2, 32, u"Backface Color ( Blending : 100% ):", 0}};
  for (const auto& c : cases) {
    preview.calls.clear();
    preview.seen.clear();
    const bool total = c.bar == FaceTrackBar::TrackBar1;
    if (total) {
      dialog.TrackBar1Change(c.position);
    } else {
      dialog.TrackBar2Change(c.position);
    }
    EXPECT_EQ(view.labels[total ? 3 : 1], c.label);
    EXPECT_EQ(total ? settings.BLT : settings.BLB, c.position);
    EXPECT_EQ(total ? settings.TotalAlpha : settings.BackAlpha, c.alpha);
    if (total) {
      ASSERT_THAT(preview.calls, ElementsAre("Flip"));
      // Looks at the first recorded call, so the new alpha must be stored before the preview is
      // touched.
      EXPECT_EQ(preview.seen[0].TotalAlpha, c.alpha);
    } else {
      ASSERT_THAT(preview.calls, ElementsAre("RenderFace", "RenderFrame", "Flip"));
      EXPECT_EQ(preview.seen[0].BackAlpha, c.alpha);
    }
  }
}

TEST_F(FaceDialogTest, EachCheckBoxStoresItsToggleAndRedraws) {
  const struct {
    void (FaceDialog::*click)(bool);
    bool FaceSettings::*toggle;
    bool runs_timer;
  } cases[] = {{&FaceDialog::CheckBox2Click, &FaceSettings::Frame, false},
               {&FaceDialog::CheckBox3Click, &FaceSettings::Spots, false},
               {&FaceDialog::CheckBox4Click, &FaceSettings::Sec, true},
               {&FaceDialog::CheckBox5Click, &FaceSettings::Dots, false}};
  for (const auto& c : cases) {
    // The toggles are on by default, so going to false first makes both steps a real change.
    for (bool on : {false, true}) {
      // Only the one toggle may differ from the previous state, which catches a check box wired to
      // the wrong field.
      FaceSettings expected = settings;
      expected.*c.toggle = on;
      preview.calls.clear();
      preview.seen.clear();
      (dialog.*c.click)(on);
      EXPECT_EQ(settings, expected);
      std::vector<std::string> calls = {"RenderFace", "RenderFrame", "Flip"};
      // The timer handler re-arms for the new second-hand mode at once.
      if (c.runs_timer) calls.push_back("ClockTimerTimer");
      EXPECT_EQ(preview.calls, calls);
      EXPECT_THAT(preview.seen, Each(expected));
    }
  }
}

TEST_F(FaceDialogTest, ColourChangeStoresAllSevenBoxesThenRedrawsAndTicks) {
  // Gives each box its own colour, so two swapped boxes cannot go unnoticed. Slot 0 belongs to no
  // box.
  for (int box = 1; box <= 7; ++box) view.colors[box] = 0x100000u * box;
  dialog.ColorBoxsChange();
  EXPECT_EQ(settings.BKColor, 0x100000u);
  EXPECT_EQ(settings.FrameColor, 0x200000u);
  EXPECT_EQ(settings.SpotsColor, 0x300000u);
  EXPECT_EQ(settings.PinColor, 0x400000u);
  EXPECT_EQ(settings.HandsColor, 0x500000u);
  EXPECT_EQ(settings.SecColor, 0x600000u);
  EXPECT_EQ(settings.DotsColor, 0x700000u);
  EXPECT_THAT(preview.calls, ElementsAre("RenderFace", "RenderFrame", "Flip", "ClockTimerTimer"));
  EXPECT_THAT(preview.seen, Each(settings));
}

TEST_F(FaceDialogTest, ShowingLoadsEveryControl) {
  // Changed after the dialog was built, so FormShow has to read the settings as they are now.
  settings = Edited();
  dialog.FormShow();
  EXPECT_EQ(view.caption, u"Velmorant Face Colours");
  EXPECT_EQ(view.positions[1], 8);
  EXPECT_EQ(view.positions[2], 24);
  // In box order, not field order: the dots colour belongs to box 7 and therefore comes last.
  EXPECT_THAT(view.colors, ElementsAre(0u, 0x010101u, 0x020202u, 0x030303u, 0x050505u, 0x060606u,
                                       0x070707u, 0x040404u));
  EXPECT_EQ(view.labels[1], u"Backface Color ( Blending : 75% ):");
  EXPECT_EQ(view.labels[3], u"Total Blending : 25%");
  EXPECT_THAT(view.checks, ElementsAre(std::nullopt, std::nullopt, false, false, false, false));
}

TEST_F(FaceDialogTest, ShowingChangesNoSettingEvenWhenLoadingRunsHandlers) {
  for (bool reentrant : {false, true}) {
    settings = Edited();
    // Assigns into the existing object, so the dialog goes on using the same view, now in its
    // fresh state.
    view = FakeFaceView();
    view.reentrant = reentrant ? &dialog : nullptr;
    preview.seen.clear();
    dialog.FormShow();
    EXPECT_EQ(settings, Edited()) << "re-entrant " << reentrant;
    // Nothing half-loaded is ever drawn, not even for a moment.
    EXPECT_THAT(preview.seen, Each(Edited())) << "re-entrant " << reentrant;
  }
}

TEST_F(FaceDialogTest, ReopeningShowsTheEditedValues) {
  dialog.FormShow();
  dialog.TrackBar2Change(4);
  dialog.CheckBox3Click(false);
  view.colors[6] = 0xABCDEF;
  // Stores all seven boxes again; the other six still hold what FormShow loaded, so only the
  // second-hand colour changes.
  dialog.ColorBoxsChange();

  FakeFaceView reopened_view;
  // A second dialog over the same settings has nothing but those settings to load from. Position 4
  // is 12.5%, shown as 13%.
  FaceDialog reopened(settings, reopened_view, preview);
  reopened.FormShow();
  EXPECT_EQ(reopened_view.positions[2], 4);
  EXPECT_EQ(reopened_view.labels[1], u"Backface Color ( Blending : 13% ):");
  EXPECT_EQ(reopened_view.checks[3], false);
  EXPECT_EQ(reopened_view.colors[6], 0xABCDEFu);
}

// Sizes scale by dpi / 96, so a thumb of 20 becomes 25 at 120 and 30 at 144. An exact half goes to
// the even neighbour: 22.5 gives 22, and the width 121 * 1.5 = 181.5 gives 182.
TEST(FaceDialogLayout, ScalesTheThumbAndItemHeightToTheNearestPixel) {
  EXPECT_EQ(TrackBarThumbLength(96), 20);
  EXPECT_EQ(TrackBarThumbLength(120), 25);
  EXPECT_EQ(TrackBarThumbLength(144), 30);
  EXPECT_EQ(ColorBoxItemHeight(17, 120), 21);  // 21.25
  EXPECT_EQ(ColorBoxItemHeight(18, 120), 22);  // 22.5, to the even neighbour
  EXPECT_EQ(ColorBoxItemHeight(19, 120), 24);  // 23.75
  EXPECT_EQ(ScaleForDpi(ControlRect{16, 40, 121, 22}, 144), (ControlRect{24, 60, 182, 33}));
}

}  // namespace
}  // namespace velmorant
