#pragma once

#include <windows.h>

#include <array>
#include <memory>
#include <optional>

#include "dialogs/face_dialog.h"
#include "dialogs/face_layout.h"
#include "platform/win32/win32_dialog_color_box.h"
#include "platform/win32/win32_dialog_system.h"
#include "platform/win32/win32_handles.h"
#include "platform/win32/win32_text.h"
#include "platform/win32/win32_dialog_window.h"

namespace velmorant {

// The Face dialog as a Win32 window: the controls of kFaceDialogLayout
// (trackbars, check boxes, owner-drawn colour boxes, labels in Tahoma),
// laid out at 96 pixels per inch and scaled to the screen's density, again
// when the window moves to a screen of another density, with room for the
// texts in the font the system has. The controls' notifications run the
// dialog's handlers, which store every change at once.
class Win32FaceDialog final : public FaceDialogView {
 public:
  // `owner` may be null; `app_icon` loads the window's icons.
  Win32FaceDialog(HINSTANCE instance, HWND owner, FaceSettings& settings, ClockPreview& preview,
                  win32_dialog::IconLoader app_icon, win32_dialog::DialogWindowEvents events,
                  win32_dialog::ColorPicker pick_color);
  ~Win32FaceDialog() override;
  Win32FaceDialog(const Win32FaceDialog&) = delete;
  Win32FaceDialog& operator=(const Win32FaceDialog&) = delete;

  HWND Window() const { return window_.Handle(); }
  HWND TrackBar(FaceTrackBar bar) const { return track_bars_[static_cast<size_t>(bar)]; }
  HWND ColorBox(FaceColorBox box) const { return color_boxes_[static_cast<size_t>(box)].Handle(); }
  HWND CheckBox(FaceCheckBox box) const { return check_boxes_[static_cast<size_t>(box)]; }
  HWND Label(FaceLabel label) const { return labels_[static_cast<size_t>(label)]; }
  // The control a layout row describes.
  HWND Control(const FaceControlLayout& control) const;
  int32_t PixelsPerInch() const { return pixels_per_inch_; }
  // Where the controls stand now, and the client area's size.
  const FacePlacement& Placement() const { return placement_; }

  void SetCaption(std::u16string_view caption) override;
  void SetTrackBarPosition(FaceTrackBar bar, int32_t position) override;
  void SelectColor(FaceColorBox box, ColorRef color) override;
  ColorRef SelectedColor(FaceColorBox box) const override;
  void SetLabelText(FaceLabel label, std::u16string_view text) override;
  void SetChecked(FaceCheckBox box, bool checked) override;

 private:
  void Build();
  HWND MakeControl(const FaceControlLayout& control);
  void LayOut(int32_t pixels_per_inch, const std::optional<POINT>& top_left);
  int32_t TextRoom(size_t row, HFONT font) const;
  std::optional<LRESULT> Handle(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  void OnCommand(WORD id, WORD code);
  void OnScroll(HWND bar);
  void PickCustomColor(size_t box);

  win32_dialog::ColorPicker pick_color_;
  win32_dialog::IconLoader app_icon_;
  // The fonts outlive the window whose controls use them.
  UniqueFont font_;
  win32_dialog::DialogWindow window_;
  int32_t pixels_per_inch_ = 96;
  FacePlacement placement_;
  int32_t item_height_ = win32_dialog::ColorBox::kDesignItemHeight;
  // Indexed by the component's number; the window destroys the controls.
  std::array<win32_dialog::ColorBox, 8> color_boxes_{};
  std::array<HWND, 3> track_bars_{};
  std::array<int32_t, 3> positions_{};
  std::array<HWND, 6> check_boxes_{};
  std::array<HWND, 7> labels_{};
  FaceDialog dialog_;
  // Watched across the colour dialog's modal loop, in which anything may
  // close this dialog.
  std::shared_ptr<int> alive_ = std::make_shared<int>();
};

}  // namespace velmorant
