/*
 * Builds the Face dialog's window from the rows of kFaceDialogLayout and carries values between
 * its controls and dialog_. In one direction dialog_ calls the view's setters, which fill the
 * controls; in the other, Handle passes the controls' messages to OnCommand and OnScroll, which
 * call dialog_'s handlers. A control's number is both its index in the array for its kind and part
 * of its window id. LayOut places everything, once from Build and again at each change of density.
 */
#include "platform/win32/win32_face_dialog.h"

#include <commctrl.h>

#include <algorithm>
#include <string>
#include <utility>

#include "platform/win32/win32_dialog_system.h"

namespace velmorant {
namespace {

// Runs the colour dialog for the box numbered by wparam, once its list has closed.
constexpr UINT kPickCustomColor = WM_APP + 1;
// Page keys and clicks beside the thumb move by this much; the arrow keys move by one.
constexpr int32_t kTrackBarPageSize = 2;

// Each kind has a block of 16 ids, so numbers must stay below 16 or they run into the next kind's
// block. Kind 2 with number 3 gives 1000 + 32 + 3 = 1035.
int ControlId(FaceControlKind kind, int32_t number) {
  return 1000 + static_cast<int>(kind) * 16 + number;
}

// CreateWindowExW takes a child window's id in its menu parameter.
HMENU IdAsMenu(int id) {
  return reinterpret_cast<HMENU>(static_cast<INT_PTR>(id));
}

std::wstring TextOf(HWND window) {
  const int length = GetWindowTextLengthW(window);
  // One more character than the text, for the terminating null that GetWindowTextW writes. The
  // resize then cuts to the count really copied, which may be less than the length announced.
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(window, text.data(), length + 1)));
  return text;
}

// The row of kFaceDialogLayout that places the label.
size_t RowOf(FaceLabel label) {
  for (size_t row = 0; row < kFaceDialogLayout.size(); ++row) {
    const FaceControlLayout& control = kFaceDialogLayout[row];
    if (control.kind == FaceControlKind::Label && control.number == static_cast<int32_t>(label)) {
      return row;
    }
  }
  return 0;
}

}  // namespace

Win32FaceDialog::Win32FaceDialog(HINSTANCE instance, HWND owner, FaceSettings& settings,
                                 ClockPreview& preview, win32_dialog::IconLoader app_icon,
                                 win32_dialog::DialogWindowEvents events,
                                 win32_dialog::ColorPicker pick_color)
    : pick_color_(std::move(pick_color)),
      app_icon_(std::move(app_icon)),
      window_(instance, owner, std::move(events),
              [this](HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
                return Handle(window, message, wparam, lparam);
              }),
      dialog_(settings, *this, preview) {
  // The control arrays are declared after window_ and initialised after it, so handles stored any
  // earlier would be overwritten.
  Build();
}

Win32FaceDialog::~Win32FaceDialog() {
  // Destroyed here, while all members still exist, because messages sent as the window closes can
  // still reach Handle. The control arrays and dialog_ would otherwise be gone before window_.
  window_.Destroy();
}

HWND Win32FaceDialog::Control(const FaceControlLayout& control) const {
  // A number beyond its array makes at() throw, so a new layout row may also need a larger array
  // in the class.
  const auto number = static_cast<size_t>(control.number);
  switch (control.kind) {
    case FaceControlKind::Label:
      return labels_.at(number);
    case FaceControlKind::TrackBar:
      return track_bars_.at(number);
    case FaceControlKind::ColorBox:
      return color_boxes_.at(number).Handle();
    case FaceControlKind::CheckBox:
      return check_boxes_.at(number);
  }
  return nullptr;
}

// Controls are made with no size, and LayOut gives them their places. The handle is stored under
// the control's number, where Control finds it again.
HWND Win32FaceDialog::MakeControl(const FaceControlLayout& control) {
  const HWND parent = window_.Handle();
  const HINSTANCE instance = window_.Instance();
  const auto number = static_cast<size_t>(control.number);
  const int id = ControlId(control.kind, control.number);
  const std::wstring text = Wide(control.text);
  switch (control.kind) {
    case FaceControlKind::Label:
      // SS_NOTIFY: a press on a label belongs to the label, not to the
      // surface that moves the dialog.
      return labels_.at(number) = CreateWindowExW(
                 0, WC_STATICW, text.c_str(),
                 WS_CHILD | WS_VISIBLE | SS_LEFTNOWORDWRAP | SS_NOTIFY | SS_NOPREFIX, 0, 0, 0, 0,
                 parent, IdAsMenu(id), instance, nullptr);
    case FaceControlKind::TrackBar: {
      // Without TBS_AUTOTICKS the marks stand at the two ends only.
      const HWND bar = CreateWindowExW(
          0, TRACKBAR_CLASSW, L"",
          WS_CHILD | WS_VISIBLE | WS_TABSTOP | TBS_HORZ | TBS_BOTH | TBS_FIXEDLENGTH, 0, 0, 0, 0,
          parent, IdAsMenu(id), instance, nullptr);
      SendMessageW(bar, TBM_SETRANGEMIN, FALSE, 0);
      SendMessageW(bar, TBM_SETRANGEMAX, FALSE,
                   TrackBarMaximum(static_cast<FaceTrackBar>(control.number)));
      SendMessageW(bar, TBM_SETLINESIZE, 0, 1);
      SendMessageW(bar, TBM_SETPAGESIZE, 0, kTrackBarPageSize);
      return track_bars_.at(number) = bar;
    }
    case FaceControlKind::ColorBox:
      color_boxes_.at(number) = win32_dialog::ColorBox(parent, id, instance);
      return color_boxes_.at(number).Handle();
    case FaceControlKind::CheckBox:
      return check_boxes_.at(number) = CreateWindowExW(
                 0, WC_BUTTONW, text.c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX,
                 0, 0, 0, 0, parent, IdAsMenu(id), instance, nullptr);
  }
  return nullptr;
}

void Win32FaceDialog::Build() {
  const HWND window = window_.Handle();
  // Without a window there is no parent for the controls, so none are made and their handles stay
  // null.
  if (window == nullptr) return;
  pixels_per_inch_ = win32_dialog::WindowPixelsPerInch(window);
  // The colour boxes measure their entries while they are made.
  item_height_ = ColorBoxItemHeight(win32_dialog::ColorBox::kDesignItemHeight, pixels_per_inch_);
  for (const FaceControlLayout& control : kFaceDialogLayout) MakeControl(control);
  LayOut(pixels_per_inch_, std::nullopt);
}

// Everything is scaled from the design's values, not from the current sizes, so moving back and
// forth between screens does not add up rounding errors.
void Win32FaceDialog::LayOut(int32_t pixels_per_inch, const std::optional<POINT>& top_left) {
  pixels_per_inch_ = pixels_per_inch;
  item_height_ = ColorBoxItemHeight(win32_dialog::ColorBox::kDesignItemHeight, pixels_per_inch);
  UniqueFont font = win32_dialog::MakeFont(
      kFaceDialogFontName, ScaleForDpi(kFaceDialogFontHeight, pixels_per_inch));
  // First at the design's places, where the colour boxes show how much of
  // their width goes to frame and button; then where there is room.
  std::array<int32_t, kFaceDialogLayout.size()> room{};
  for (size_t row = 0; row < kFaceDialogLayout.size(); ++row) {
    const FaceControlLayout& control = kFaceDialogLayout[row];
    const HWND handle = Control(control);
    if (handle == nullptr) continue;
    // The control only borrows the font, which must live as long as the control uses it. No redraw
    // is asked for, as the whole window is invalidated at the end.
    SendMessageW(handle, WM_SETFONT, reinterpret_cast<WPARAM>(font.Get()), FALSE);
    if (control.kind == FaceControlKind::ColorBox) {
      color_boxes_.at(static_cast<size_t>(control.number))
          .Place(ScaleForDpi(control.place, pixels_per_inch), item_height_, font.Get());
    }
    if (control.kind == FaceControlKind::TrackBar) {
      // The bar obeys this only because it was made with TBS_FIXEDLENGTH.
      SendMessageW(handle, TBM_SETTHUMBLENGTH,
                   static_cast<WPARAM>(TrackBarThumbLength(pixels_per_inch)), 0);
    }
    // Measured after the colour box has its font and first place, since both affect the answer.
    // Rows without a control keep a room of 0.
    room[row] = TextRoom(row, font.Get());
  }
  // Kept in a member because SetLabelText later needs each label's place.
  placement_ = PlaceFaceDialog(pixels_per_inch, room);
  for (size_t row = 0; row < kFaceDialogLayout.size(); ++row) {
    const FaceControlLayout& control = kFaceDialogLayout[row];
    const HWND handle = Control(control);
    const ControlRect& place = placement_.controls[row];
    if (handle == nullptr) continue;
    if (control.kind == FaceControlKind::ColorBox) {
      color_boxes_.at(static_cast<size_t>(control.number)).Place(place, item_height_, font.Get());
    } else {
      MoveWindow(handle, place.left, place.top, place.width, place.height, TRUE);
    }
  }
  // The controls let go of the old font before it is deleted.
  font_ = std::move(font);
  window_.SetIcons(app_icon_, pixels_per_inch);

  // On a change of density only the corner comes from the system's suggestion; the size follows
  // from the texts as just measured.
  if (top_left) {
    window_.SetClientSizeAt(*top_left, placement_.client_width, placement_.client_height,
                            pixels_per_inch);
  } else {
    window_.SetClientSize(placement_.client_width, placement_.client_height, pixels_per_inch);
  }
  InvalidateRect(window_.Handle(), nullptr, TRUE);
}

// A label is as wide as the widest text it will show, so that its
// neighbours make room before the text changes under a moving track bar.
int32_t Win32FaceDialog::TextRoom(size_t row, HFONT font) const {
  const FaceControlLayout& control = kFaceDialogLayout[row];
  if (control.kind == FaceControlKind::ColorBox) {
    return color_boxes_.at(static_cast<size_t>(control.number)).WidthForLongestName(font);
  }
  // Track bars and check boxes ask for no room of their own.
  if (control.kind != FaceControlKind::Label) return 0;
  // The text now showing counts too, since SetLabelText may have replaced the one in the layout
  // table.
  int32_t widest = win32_dialog::TextWidth(font, TextOf(Control(control)));
  widest = std::max(widest, win32_dialog::TextWidth(font, Wide(control.text)));
  if (control.number == static_cast<int32_t>(FaceLabel::Label1) ||
      control.number == static_cast<int32_t>(FaceLabel::Label3)) {
    for (const std::u16string& text : FaceLabelTexts(static_cast<FaceLabel>(control.number))) {
      widest = std::max(widest, win32_dialog::TextWidth(font, Wide(text)));
    }
  }
  return widest;
}

void Win32FaceDialog::SetCaption(std::u16string_view caption) {
  SetWindowTextW(window_.Handle(), Wide(caption).c_str());
}

void Win32FaceDialog::SetTrackBarPosition(FaceTrackBar bar, int32_t position) {
  const auto index = static_cast<size_t>(bar);
  // Recorded here as well, so that a scroll message arriving at this same position does not run
  // the change handler in OnScroll.
  positions_[index] = position;
  SendMessageW(track_bars_[index], TBM_SETPOS, TRUE, position);
}

void Win32FaceDialog::SelectColor(FaceColorBox box, ColorRef color) {
  color_boxes_[static_cast<size_t>(box)].Select(color);
}

ColorRef Win32FaceDialog::SelectedColor(FaceColorBox box) const {
  return color_boxes_[static_cast<size_t>(box)].Selected();
}

void Win32FaceDialog::SetLabelText(FaceLabel label, std::u16string_view text) {
  const HWND handle = labels_[static_cast<size_t>(label)];
  const std::wstring wide = Wide(text);
  SetWindowTextW(handle, wide.c_str());
  // The layout made room for every level's text; a text it did not foresee
  // still shows whole.
  const ControlRect& place = placement_.controls[RowOf(label)];
  // The label never gets narrower than its place: with a place of 80, a text of 95 widens it to 95
  // and a text of 60 brings it back to 80. The zeros are ignored because of SWP_NOMOVE.
  SetWindowPos(handle, nullptr, 0, 0,
               std::max(place.width, win32_dialog::TextWidth(font_.Get(), wide)), place.height,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32FaceDialog::SetChecked(FaceCheckBox box, bool checked) {
  // BM_SETCHECK sends no BN_CLICKED, so setting a box from here does not run its click handler.
  SendMessageW(check_boxes_[static_cast<size_t>(box)], BM_SETCHECK,
               checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

// An empty result means that the message was not answered here. WM_SHOWWINDOW returns one even
// after FormShow has run, so that its usual handling still follows.
std::optional<LRESULT> Win32FaceDialog::Handle(HWND, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_SHOWWINDOW:
      // lparam 0: shown by ShowWindow, not uncovered by another window.
      if (wparam != FALSE && lparam == 0) dialog_.FormShow();
      return std::nullopt;
    case WM_COMMAND:
      OnCommand(LOWORD(wparam), HIWORD(wparam));
      return 0;
    case WM_HSCROLL:
      OnScroll(reinterpret_cast<HWND>(lparam));
      return 0;
    case WM_MEASUREITEM: {
      auto& measure = *reinterpret_cast<MEASUREITEMSTRUCT*>(lparam);
      if (measure.CtlType != ODT_COMBOBOX) return std::nullopt;
      // The reply goes back through the sender's structure; TRUE only says that it was filled in.
      measure.itemHeight = static_cast<UINT>(item_height_);
      return TRUE;
    }
    case WM_DRAWITEM: {
      const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lparam);
      if (item.CtlType != ODT_COMBOBOX) return std::nullopt;
      win32_dialog::DrawColorBoxItem(item);
      return TRUE;
    }
    case kPickCustomColor:
      PickCustomColor(static_cast<size_t>(wparam));
      return 0;
    case WM_DPICHANGED: {
      const RECT& suggested = *reinterpret_cast<const RECT*>(lparam);
      LayOut(LOWORD(wparam), POINT{suggested.left, suggested.top});
      return 0;
    }
    default:
      return std::nullopt;
  }
}

void Win32FaceDialog::OnCommand(WORD id, WORD code) {
  // Colour boxes are numbered from 1, so slot 0 is passed over. The check boxes below start at 2
  // for the same reason.
  for (size_t number = 1; number < color_boxes_.size(); ++number) {
    if (id != ControlId(FaceControlKind::ColorBox, static_cast<int32_t>(number))) continue;
    switch (color_boxes_[number].OnNotify(code)) {
      case win32_dialog::ColorBox::Choice::Changed:
        return dialog_.ColorBoxsChange();
      case win32_dialog::ColorBox::Choice::PickCustom:
        // Posting lets the combo box finish its own notification before the colour dialog's modal
        // loop starts. The number comes back in wparam, through Handle, to PickCustomColor.
        PostMessageW(window_.Handle(), kPickCustomColor, number, 0);
        return;
      case win32_dialog::ColorBox::Choice::None:
        return;
    }
  }
  if (code != BN_CLICKED) return;
  for (size_t number = 2; number < check_boxes_.size(); ++number) {
    if (id != ControlId(FaceControlKind::CheckBox, static_cast<int32_t>(number))) continue;
    // BS_AUTOCHECKBOX flips the mark before it reports the click, so this reads the new state.
    const bool checked = SendMessageW(check_boxes_[number], BM_GETCHECK, 0, 0) == BST_CHECKED;
    switch (static_cast<FaceCheckBox>(number)) {
      case FaceCheckBox::CheckBox2:
        return dialog_.CheckBox2Click(checked);
      case FaceCheckBox::CheckBox3:
        return dialog_.CheckBox3Click(checked);
      case FaceCheckBox::CheckBox4:
        return dialog_.CheckBox4Click(checked);
      case FaceCheckBox::CheckBox5:
        return dialog_.CheckBox5Click(checked);
    }
  }
}

// A drag sends many scroll messages for one position; the handlers run only
// when the position changes.
void Win32FaceDialog::OnScroll(HWND bar) {
  for (FaceTrackBar which : {FaceTrackBar::TrackBar1, FaceTrackBar::TrackBar2}) {
    const auto index = static_cast<size_t>(which);
    // A null handle is refused outright, as it would match a track bar that could not be made.
    if (bar == nullptr || bar != track_bars_[index]) continue;
    // The bar is asked directly because the message carries a position only for thumb moves, not
    // for keys or page clicks.
    const auto position = static_cast<int32_t>(SendMessageW(bar, TBM_GETPOS, 0, 0));
    if (position == positions_[index]) return;
    // Stored before the handler runs, so that positions_ is already current for whatever the
    // handler calls. Messages at 3, 3 and 4, starting from 2, run it twice.
    positions_[index] = position;
    if (which == FaceTrackBar::TrackBar1) return dialog_.TrackBar1Change(position);
    return dialog_.TrackBar2Change(position);
  }
}

void Win32FaceDialog::PickCustomColor(size_t number) {
  // The number arrives in a window message, so it is checked before it is used as an index.
  if (number == 0 || number >= color_boxes_.size() || !pick_color_) return;
  win32_dialog::ColorBox& box = color_boxes_[number];
  const std::weak_ptr<int> alive = alive_;
  const std::optional<ColorRef> picked = pick_color_(window_.Handle(), box.CommittedColor());
  // This test must come before any use of a member: if the dialog was deleted during the modal
  // loop, box and dialog_ went with it. The weak pointer is a local copy and outlives them.
  if (alive.expired()) return;
  // Called even when no colour was picked; its result decides whether dialog_ hears of a change.
  if (box.FinishCustomPick(picked)) dialog_.ColorBoxsChange();
}

}  // namespace velmorant
