#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "dialogs/dpi_scaling.h"
#include "render/face_settings.h"

namespace velmorant::win32_dialog {

// Asks the user for a colour, starting from `initial`; nullopt when cancelled.
using ColorPicker = std::function<std::optional<ColorRef>(HWND owner, ColorRef initial)>;

// The system's colour dialog, with the 16 custom colours it keeps between calls.
class SystemColorPicker {
 public:
  std::optional<ColorRef> operator()(HWND owner, ColorRef initial);

 private:
  std::array<COLORREF, 16> custom_colors_{};
};

// An owner-drawn drop-down list of colours, a swatch and a name per entry:
// first the custom entry, holding the colour last picked in the colour
// dialog, then the named colours. The combo box belongs to its parent.
class ColorBox {
 public:
  // What a notification from the combo box asks of the dialog.
  enum class Choice { None, Changed, PickCustom };

  // Design-pixel height of one entry; the selection field is this plus its border.
  static constexpr int32_t kDesignItemHeight = 16;

  ColorBox() = default;
  ColorBox(HWND parent, int control_id, HINSTANCE instance);

  HWND Handle() const { return combo_; }
  bool Exists() const { return combo_ != nullptr; }

  // Places the box at its design place scaled to the density; the drop-down
  // list hangs below that, wide enough for the longest name in this font.
  void Place(const ControlRect& place, int32_t item_height, HFONT font);
  // The width at which the closed box shows its longest name whole in this
  // font, measured from the frame and the drop button it has once placed.
  int32_t WidthForLongestName(HFONT font) const;

  // Shows the colour: its named entry, else the custom entry holding it.
  void Select(ColorRef color);
  ColorRef Selected() const;
  ColorRef CustomColor() const;
  // The colour chosen last, which the clock shows; where the colour dialog starts.
  ColorRef CommittedColor() const;

  // A CBN_ notification code. Choosing the custom entry asks for the colour
  // dialog; the dialog is opened later, once the list has closed.
  Choice OnNotify(WORD code);
  // The colour dialog's answer: a colour goes into the custom entry and is
  // selected; a cancel puts back the entry chosen before. Returns whether
  // the box's colour changed.
  bool FinishCustomPick(std::optional<ColorRef> picked);

 private:
  LRESULT Send(UINT message, WPARAM wparam = 0, LPARAM lparam = 0) const;
  ColorRef ColorAt(LRESULT index) const;

  HWND combo_ = nullptr;
  LRESULT committed_ = CB_ERR;
  bool pick_pending_ = false;
};

// Paints one entry, or the selection field, of a colour box.
void DrawColorBoxItem(const DRAWITEMSTRUCT& item);

// The width of one line of text in the font, in pixels.
int32_t TextWidth(HFONT font, std::wstring_view text);

}  // namespace velmorant::win32_dialog
