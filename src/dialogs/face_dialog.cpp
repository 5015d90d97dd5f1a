#include "dialogs/face_dialog.h"

#include <string>

namespace velmorant {
namespace {

// The caption is kept out of the binary's plain strings and spelled out
// each time the dialog is shown.
constexpr char16_t kCaptionOffset = 32;
constexpr std::array<uint8_t, 22> kCaptionCodes = {
    54, 69, 76, 77, 79, 82, 65, 78, 84, 0, 38, 65, 67, 69, 0, 35, 79, 76, 79, 85, 82, 83,
};

std::u16string Caption() {
  std::u16string caption;
  caption.reserve(kCaptionCodes.size());
  for (uint8_t code : kCaptionCodes) caption += static_cast<char16_t>(code + kCaptionOffset);
  return caption;
}

std::u16string DecimalText(int32_t value) {
  std::u16string text;
  for (char c : std::to_string(value)) text += static_cast<char16_t>(c);
  return text;
}

std::u16string BackBlendingText(int32_t position) {
  return u"Backface Color ( Blending : " + DecimalText(BlendingPercentage(position)) + u"% ):";
}

std::u16string TotalBlendingText(int32_t position) {
  return u"Total Blending : " + DecimalText(BlendingPercentage(position)) + u"%";
}

}  // namespace

std::vector<std::u16string> FaceLabelTexts(FaceLabel label) {
  const bool back = label == FaceLabel::Label1;
  std::vector<std::u16string> texts;
  for (int32_t level = 0; level <= (back ? kMaxBackLevel : kMaxTotalLevel); ++level) {
    texts.push_back(back ? BackBlendingText(level) : TotalBlendingText(level));
  }
  return texts;
}

void FaceDialog::FormShow() {
  view_.SetCaption(Caption());

  // Loading a track bar or a check box may run its handler, which stores the
  // value just loaded and redraws; the settings end as they began.
  view_.SetTrackBarPosition(FaceTrackBar::TrackBar1, settings_.BLT);
  view_.SetTrackBarPosition(FaceTrackBar::TrackBar2, settings_.BLB);

  // A colour change reads all seven boxes; while they are loaded one by one,
  // that would store and draw the colours the later boxes still hold.
  loading_colors_ = true;
  view_.SelectColor(FaceColorBox::ColorBox1, settings_.BKColor);
  view_.SelectColor(FaceColorBox::ColorBox2, settings_.FrameColor);
  view_.SelectColor(FaceColorBox::ColorBox3, settings_.SpotsColor);
  view_.SelectColor(FaceColorBox::ColorBox4, settings_.PinColor);
  view_.SelectColor(FaceColorBox::ColorBox5, settings_.HandsColor);
  view_.SelectColor(FaceColorBox::ColorBox6, settings_.SecColor);
  view_.SelectColor(FaceColorBox::ColorBox7, settings_.DotsColor);
  loading_colors_ = false;

  view_.SetLabelText(FaceLabel::Label1, BackBlendingText(settings_.BLB));
  view_.SetLabelText(FaceLabel::Label3, TotalBlendingText(settings_.BLT));

  view_.SetChecked(FaceCheckBox::CheckBox2, settings_.Frame);
  view_.SetChecked(FaceCheckBox::CheckBox3, settings_.Spots);
  view_.SetChecked(FaceCheckBox::CheckBox4, settings_.Sec);
  view_.SetChecked(FaceCheckBox::CheckBox5, settings_.Dots);
}

void FaceDialog::ColorBoxsChange() {
  if (loading_colors_) return;
  settings_.BKColor = view_.SelectedColor(FaceColorBox::ColorBox1);
  settings_.FrameColor = view_.SelectedColor(FaceColorBox::ColorBox2);
  settings_.SpotsColor = view_.SelectedColor(FaceColorBox::ColorBox3);
  settings_.DotsColor = view_.SelectedColor(FaceColorBox::ColorBox7);
  settings_.HandsColor = view_.SelectedColor(FaceColorBox::ColorBox5);
  settings_.PinColor = view_.SelectedColor(FaceColorBox::ColorBox4);
  settings_.SecColor = view_.SelectedColor(FaceColorBox::ColorBox6);
  Redraw();
  preview_.ClockTimerTimer();
}

void FaceDialog::CheckBox2Click(bool checked) {
  settings_.Frame = checked;
  Redraw();
}

void FaceDialog::CheckBox3Click(bool checked) {
  settings_.Spots = checked;
  Redraw();
}

void FaceDialog::CheckBox4Click(bool checked) {
  settings_.Sec = checked;
  Redraw();
  // The timer fires every second with the second hand and every minute
  // without it; re-arm it for the new mode now rather than at the next tick.
  preview_.ClockTimerTimer();
}

void FaceDialog::CheckBox5Click(bool checked) {
  settings_.Dots = checked;
  Redraw();
}

void FaceDialog::TrackBar1Change(int32_t position) {
  view_.SetLabelText(FaceLabel::Label3, TotalBlendingText(position));
  settings_.SetTotalLevel(position);
  // The total alpha is applied when the frame is presented, not drawn into it.
  preview_.Flip();
}

void FaceDialog::TrackBar2Change(int32_t position) {
  view_.SetLabelText(FaceLabel::Label1, BackBlendingText(position));
  settings_.SetBackLevel(position);
  Redraw();
}

void FaceDialog::Redraw() {
  preview_.RenderFace();
  preview_.RenderFrame();
  preview_.Flip();
}

}  // namespace velmorant
