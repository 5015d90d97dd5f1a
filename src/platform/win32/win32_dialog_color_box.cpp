/*
 * Runs a colour list whose combo box is itself the store: each entry's item data holds its colour,
 * and selecting, reading back and painting all go through it. Beside it, committed_ remembers the
 * last accepted entry. A named entry is accepted as soon as a notification reports it, while the
 * custom entry first makes OnNotify ask for the colour dialog and is accepted only when
 * FinishCustomPick brings a colour. Without a window, Send answers CB_ERR, which the readers turn
 * into colour 0.
 */
#include "platform/win32/win32_dialog_color_box.h"

#include <commctrl.h>
#include <commdlg.h>

#include <algorithm>
#include <string>

#include "dialogs/color_box_entries.h"
#include "platform/win32/win32_handles.h"
#include "platform/win32/win32_text.h"

namespace velmorant::win32_dialog {
namespace {

// CBS_HASSTRINGS makes the owner-drawn box keep the names, which EntryText reads back while
// painting. There is no CBS_SORT, so entries stay in the order they were added and the indexes
// hold.
constexpr DWORD kComboStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST |
                              CBS_OWNERDRAWFIXED | CBS_HASSTRINGS;
constexpr int kVisibleEntries = 12;

std::wstring EntryText(HWND combo, UINT index) {
  const LRESULT length = SendMessageW(combo, CB_GETLBTEXTLEN, index, 0);
  if (length == CB_ERR || length <= 0) return {};
  // CB_GETLBTEXTLEN leaves out the terminator that CB_GETLBTEXT writes, hence one character more;
  // the resize below drops it again.
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  const LRESULT copied =
      SendMessageW(combo, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text.data()));
  text.resize(copied == CB_ERR ? 0 : static_cast<size_t>(copied));
  return text;
}

// The swatch is a square as high as the entry, and the name follows it
// after this margin.
int SwatchMargin(int entry_height) {
  // At 7 pixels the swatch still keeps 7 - 2 * 2 = 3; at 6 or less it takes the full height
  // instead of shrinking further.
  return entry_height > 6 ? 2 : 0;
}

int32_t LongestName(HFONT font) {
  int32_t widest = TextWidth(font, Wide(kCustomColorName));
  for (const ColorBoxEntry& entry : kNamedColors) {
    widest = std::max(widest, TextWidth(font, Wide(entry.name)));
  }
  return widest;
}

}  // namespace

std::optional<ColorRef> SystemColorPicker::operator()(HWND owner, ColorRef initial) {
  CHOOSECOLORW choose{};
  choose.lStructSize = sizeof choose;
  choose.hwndOwner = owner;
  choose.rgbResult = initial & 0xFFFFFF;
  // The dialog reads and writes these 16 colours in place, so the array has to outlive the call;
  // as a member it also carries them to the next one.
  choose.lpCustColors = custom_colors_.data();
  choose.Flags = CC_RGBINIT | CC_FULLOPEN | CC_ANYCOLOR;
  if (!ChooseColorW(&choose)) return std::nullopt;
  return static_cast<ColorRef>(choose.rgbResult & 0xFFFFFF);
}

ColorBox::ColorBox(HWND parent, int control_id, HINSTANCE instance)
    : combo_(CreateWindowExW(0, WC_COMBOBOXW, L"", kComboStyle, 0, 0, 0, 0, parent,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(control_id)), instance,
                             nullptr)) {
  if (combo_ == nullptr) return;
  // Added before the named colours so that it lands at the custom index. It holds black until
  // Select or a finished pick stores a colour.
  Send(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(kCustomColorName).c_str()));
  Send(CB_SETITEMDATA, kCustomColorIndex, 0);
  for (const ColorBoxEntry& entry : kNamedColors) {
    const LRESULT index =
        Send(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(entry.name).c_str()));
    if (index != CB_ERR && index != CB_ERRSPACE)
      Send(CB_SETITEMDATA, static_cast<WPARAM>(index), entry.color);
  }
  Send(CB_SETMINVISIBLE, kVisibleEntries);
}

LRESULT ColorBox::Send(UINT message, WPARAM wparam, LPARAM lparam) const {
  return combo_ != nullptr ? SendMessageW(combo_, message, wparam, lparam) : CB_ERR;
}

void ColorBox::Place(const ControlRect& place, int32_t item_height, HFONT font) {
  if (combo_ == nullptr) return;
  // Index -1 sets the height of the selection field. In a fixed-height owner-drawn box, index 0
  // then sets the height of every list entry.
  Send(CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), item_height);
  Send(CB_SETITEMHEIGHT, 0, item_height);
  // A drop-down list's window height includes its list.
  MoveWindow(combo_, place.left, place.top, place.width,
             place.height + item_height * kVisibleEntries, TRUE);

  // Swatch, name, scroll bar and 8 pixels of air. With a height of 16, a name of 90 and a scroll
  // bar of 17 this is 131, which wins over a box 120 wide; a wider box keeps its own width.
  const int32_t list_width = item_height + LongestName(font) + GetSystemMetrics(SM_CXVSCROLL) + 8;
  Send(CB_SETDROPPEDWIDTH, static_cast<WPARAM>(std::max(list_width, place.width)));
}

// Needs a box that has been placed, and returns 0 when it cannot be measured. Example: a window
// 120 wide with a field 97 wide and 18 high has 23 of chrome and a margin of 2, so a name of 90
// needs 23 + 18 + 2 + 90 + 4 = 137.
int32_t ColorBox::WidthForLongestName(HFONT font) const {
  COMBOBOXINFO info{};
  info.cbSize = sizeof info;
  RECT box{};
  if (combo_ == nullptr || !GetComboBoxInfo(combo_, &info) || !GetWindowRect(combo_, &box)) return 0;
  // Everything but the selection field: the frame and the drop button, as
  // this system and its theme draw them.
  const int32_t chrome = (box.right - box.left) - (info.rcItem.right - info.rcItem.left);
  const int32_t field_height = info.rcItem.bottom - info.rcItem.top;
  const int32_t margin = SwatchMargin(field_height);
  // The swatch, the margin before the name, the name, and some air before
  // the drop button.
  return chrome + field_height + margin + LongestName(font) + 2 * margin;
}

// No selection and a failed read both give 0, which a caller cannot tell from a real black.
ColorRef ColorBox::ColorAt(LRESULT index) const {
  if (index == CB_ERR) return 0;
  const LRESULT data = Send(CB_GETITEMDATA, static_cast<WPARAM>(index));
  return data == CB_ERR ? 0 : static_cast<ColorRef>(data);
}

void ColorBox::Select(ColorRef color) {
  const size_t index = ColorBoxIndexOf(color);
  // Only the custom entry's colour may be overwritten; the named entries keep the colours given at
  // construction.
  if (index == kCustomColorIndex)
    Send(CB_SETITEMDATA, kCustomColorIndex, static_cast<LPARAM>(color));
  Send(CB_SETCURSEL, index);
  // CB_SETCURSEL sends no CBN_SELCHANGE, so OnNotify will not record this choice. The repaint
  // below matters when the custom entry was already selected and only its colour changed.
  committed_ = static_cast<LRESULT>(index);
  if (combo_ != nullptr) InvalidateRect(combo_, nullptr, TRUE);
}

ColorRef ColorBox::Selected() const {
  return ColorAt(Send(CB_GETCURSEL));
}

ColorRef ColorBox::CustomColor() const {
  return ColorAt(kCustomColorIndex);
}

ColorRef ColorBox::CommittedColor() const {
  return ColorAt(committed_);
}

// For a named entry only CBN_SELCHANGE counts, and only when it differs from the committed one:
// going from 3 to 5 gives Changed, and the CBN_SELENDOK that follows on 5 gives None.
ColorBox::Choice ColorBox::OnNotify(WORD code) {
  if (code != CBN_SELCHANGE && code != CBN_SELENDOK) return Choice::None;
  const LRESULT index = Send(CB_GETCURSEL);
  if (index == CB_ERR) return Choice::None;
  if (index != static_cast<LRESULT>(kCustomColorIndex)) {
    if (code != CBN_SELCHANGE || index == committed_) return Choice::None;
    committed_ = index;
    return Choice::Changed;
  }
  // Walking through the open list passes the custom entry without choosing
  // it; the choice is made when the list closes on it, or by the keyboard
  // on a closed box. Picking it again asks again.
  if (code == CBN_SELCHANGE && Send(CB_GETDROPPEDSTATE) != FALSE) return Choice::None;
  // One choice can raise both notifications, and this flag lets just one dialog be asked for. It
  // stays set until FinishCustomPick, so every PickCustom must be answered with that call, a
  // cancel included. committed_ is left alone here so that a cancel can return to it.
  if (pick_pending_) return Choice::None;
  pick_pending_ = true;
  return Choice::PickCustom;
}

bool ColorBox::FinishCustomPick(std::optional<ColorRef> picked) {
  pick_pending_ = false;
  if (!picked) {
    Send(CB_SETCURSEL, static_cast<WPARAM>(committed_));
    return false;
  }
  // Read before the new colour is stored: if the custom entry is the committed one, the write
  // below replaces the very value compared. Going from 0x0000FF to 0xFF0000 would then look like
  // no change.
  const ColorRef before = CommittedColor();
  Send(CB_SETITEMDATA, kCustomColorIndex, static_cast<LPARAM>(*picked));
  Send(CB_SETCURSEL, kCustomColorIndex);
  committed_ = static_cast<LRESULT>(kCustomColorIndex);
  if (combo_ != nullptr) InvalidateRect(combo_, nullptr, TRUE);
  return *picked != before;
}

void DrawColorBoxItem(const DRAWITEMSTRUCT& item) {
  const HDC dc = item.hDC;
  RECT area = item.rcItem;
  const bool selected = (item.itemState & ODS_SELECTED) != 0;
  const bool disabled = (item.itemState & ODS_DISABLED) != 0;
  FillRect(dc, &area, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  // An item of -1 is a selection field with nothing selected, so the background is all there is to
  // paint.
  if (item.itemID == static_cast<UINT>(-1)) return;

  // The swatch is a square as high as the entry less a margin, framed in black.
  const int height = area.bottom - area.top;
  const int margin = SwatchMargin(height);
  // An entry 16 high at the origin has a margin of 2: the swatch spans 2 to 14 both ways and the
  // text starts at 18.
  const RECT swatch{area.left + margin, area.top + margin, area.left + height - margin,
                    area.bottom - margin};
  const UniqueBrush fill(CreateSolidBrush(static_cast<COLORREF>(item.itemData & 0xFFFFFF)));
  if (fill) FillRect(dc, &swatch, fill.Get());
  FrameRect(dc, &swatch, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));

  RECT text_area{area.left + height + margin, area.top, area.right, area.bottom};
  const std::wstring name = EntryText(item.hwndItem, item.itemID);
  // The name must not paint its own background over the highlight filled above. A disabled entry
  // is greyed even when it is selected.
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(disabled   ? COLOR_GRAYTEXT
                               : selected ? COLOR_HIGHLIGHTTEXT
                                          : COLOR_WINDOWTEXT));
  DrawTextW(dc, name.c_str(), static_cast<int>(name.size()), &text_area,
            DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
  if ((item.itemState & ODS_FOCUS) != 0 && (item.itemState & ODS_NOFOCUSRECT) == 0) {
    DrawFocusRect(dc, &area);
  }
}

int32_t TextWidth(HFONT font, std::wstring_view text) {
  const ScreenDc screen;
  if (screen.Get() == nullptr) return 0;
  // Declared after the screen context and so destroyed before it: the old font is back before the
  // context is released.
  const SelectedObject selected(screen.Get(), font);
  SIZE extent{};
  if (!GetTextExtentPoint32W(screen.Get(), text.data(), static_cast<int>(text.size()), &extent)) {
    return 0;
  }
  return extent.cx;
}

}  // namespace velmorant::win32_dialog
