#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dialogs/dpi_scaling.h"
#include "render/face_settings.h"
#include "render/rounding.h"

namespace velmorant {

// The dialog's controls, numbered as their component names are.
enum class FaceTrackBar { TrackBar1 = 1, TrackBar2 = 2 };
enum class FaceColorBox {
  ColorBox1 = 1,
  ColorBox2,
  ColorBox3,
  ColorBox4,
  ColorBox5,
  ColorBox6,
  ColorBox7,
};
enum class FaceCheckBox { CheckBox2 = 2, CheckBox3, CheckBox4, CheckBox5 };
enum class FaceLabel { Label1 = 1, Label3 = 3 };

// The Face dialog's window as the desktop layer builds it. Setting a track
// bar or a check box may run its change handler before the call returns.
class FaceDialogView {
 public:
  virtual ~FaceDialogView() = default;
  virtual void SetCaption(std::u16string_view caption) = 0;
  virtual void SetTrackBarPosition(FaceTrackBar bar, int32_t position) = 0;
  virtual void SelectColor(FaceColorBox box, ColorRef color) = 0;
  virtual ColorRef SelectedColor(FaceColorBox box) const = 0;
  virtual void SetLabelText(FaceLabel label, std::u16string_view text) = 0;
  virtual void SetChecked(FaceCheckBox box, bool checked) = 0;
};

// What the dialog asks of the running clock, its live preview.
class ClockPreview {
 public:
  virtual ~ClockPreview() = default;
  virtual void RenderFace() = 0;
  virtual void RenderFrame() = 0;
  virtual void Flip() = 0;
  // One run of the clock timer's handler: re-arms the timer for the current
  // second-hand mode, renders the tick and presents it.
  virtual void ClockTimerTimer() = 0;
};

// The percentage shown for a blending level. Its base is 255 - 8p, not the
// alpha's 256 - 8p, so level 1 reads 3 % while its alpha is 248.
constexpr int32_t BlendingPercentage(int32_t position) {
  return 100 - Round((255 - 8 * position) / 255.0 * 100);
}

// Every text the label shows for some level, so that the layout can make
// room for the widest before the user moves a track bar.
std::vector<std::u16string> FaceLabelTexts(FaceLabel label);

// Edits the appearance while the clock keeps running: every change is stored
// in FaceSettings at once and the clock redrawn, so there is nothing to
// confirm or cancel.
class FaceDialog {
 public:
  FaceDialog(FaceSettings& settings, FaceDialogView& view, ClockPreview& preview)
      : settings_(settings), view_(view), preview_(preview) {}

  void FormShow();
  void ColorBoxsChange();
  void CheckBox2Click(bool checked);       // Frame
  void CheckBox3Click(bool checked);       // Spots
  void CheckBox4Click(bool checked);       // Sec
  void CheckBox5Click(bool checked);       // Dots
  void TrackBar1Change(int32_t position);  // total blending, BLT
  void TrackBar2Change(int32_t position);  // back face blending, BLB

 private:
  void Redraw();

  FaceSettings& settings_;
  FaceDialogView& view_;
  ClockPreview& preview_;
  bool loading_colors_ = false;
};

// The layout at 96 dpi, for the desktop layers that build the window.
enum class FaceControlKind { Label, TrackBar, ColorBox, CheckBox };

struct FaceControlLayout {
  FaceControlKind kind;
  int32_t number;  // 3 for ColorBox3: cast to the kind's enum where it has one
  ControlRect place;
  std::u16string_view text;  // as shown; empty for colour boxes and track bars
};

inline constexpr int32_t kFaceDialogClientWidth = 321;
inline constexpr int32_t kFaceDialogClientHeight = 314;
inline constexpr std::u16string_view kFaceDialogFontName = u"Tahoma";
inline constexpr int32_t kFaceDialogFontHeight = 13;  // character height in pixels
inline constexpr int32_t kFaceDialogThumbLength = 20;

// Label1 and Label3 keep these texts only until the dialog is shown. Label1
// keeps its width whatever its text.
inline constexpr std::array<FaceControlLayout, 17> kFaceDialogLayout{{
    {FaceControlKind::Label, 1, {16, 16, 289, 16}, u"Backface Color :"},
    {FaceControlKind::TrackBar, 2, {144, 32, 161, 40}, u""},
    {FaceControlKind::ColorBox, 1, {16, 40, 121, 22}, u""},
    {FaceControlKind::CheckBox, 2, {16, 80, 121, 17}, u"Frame : "},
    {FaceControlKind::Label, 5, {176, 80, 26, 16}, u"Pin :"},
    {FaceControlKind::ColorBox, 2, {16, 104, 120, 22}, u""},
    {FaceControlKind::ColorBox, 4, {176, 104, 121, 22}, u""},
    {FaceControlKind::CheckBox, 3, {16, 136, 121, 17}, u"Spots :"},
    // The form designer writes this as "Hur && Min Hands :", its escape for a
    // literal ampersand; a toolkit that treats "&" as a mnemonic marker needs
    // it escaped again in its own way.
    {FaceControlKind::Label, 6, {176, 136, 105, 16}, u"Hur & Min Hands :"},
    {FaceControlKind::ColorBox, 3, {16, 160, 122, 22}, u""},
    {FaceControlKind::ColorBox, 5, {176, 160, 121, 22}, u""},
    {FaceControlKind::CheckBox, 5, {16, 192, 121, 17}, u"Dots :"},
    {FaceControlKind::CheckBox, 4, {176, 192, 121, 17}, u"Sec Hand : "},
    {FaceControlKind::ColorBox, 7, {16, 216, 122, 22}, u""},
    {FaceControlKind::ColorBox, 6, {176, 216, 121, 22}, u""},
    {FaceControlKind::Label, 3, {16, 264, 90, 16}, u"Total Blending :"},
    {FaceControlKind::TrackBar, 1, {144, 256, 161, 40}, u""},
}};

// Both track bars range from 0 to the maximum of the level they set.
constexpr int32_t TrackBarMaximum(FaceTrackBar bar) {
  return bar == FaceTrackBar::TrackBar1 ? kMaxTotalLevel : kMaxBackLevel;
}

// The framework does not scale these two with the rest of the dialog.
constexpr int32_t ColorBoxItemHeight(int32_t design_item_height, int32_t pixels_per_inch) {
  return ScaleForDpi(design_item_height, pixels_per_inch);
}
constexpr int32_t TrackBarThumbLength(int32_t pixels_per_inch) {
  return ScaleForDpi(kFaceDialogThumbLength, pixels_per_inch);
}

}  // namespace velmorant
