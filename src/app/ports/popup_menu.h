#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace velmorant {

// The popup menu's items, by their component names.
enum class MenuItem {
  ChooseColors1,      // Face dialog
  Languages1,         // language submenu
  Persian1,           // "فارسی"
  N1,                 // "Тоҷикӣ"
  English1,           // "English"
  Stayontop1,         // on top (check mark)
  Hide1,              // hide or show
  StartwithWindows1,  // start at log-on (check mark)
  About1,             // Info dialog
  Exit1,
};

// The popup menu shared by the clock window and the tray icon.
class PopupMenu {
 public:
  virtual ~PopupMenu() = default;
  virtual void SetCaption(MenuItem item, std::u16string_view caption) = 0;
  virtual void SetEnabled(MenuItem item, bool enabled) = 0;
  virtual void SetChecked(MenuItem item, bool checked) = 0;
  virtual bool IsChecked(MenuItem item) const = 0;
  // Right to left applies to the menu, every item and the submenu.
  virtual void SetRightToLeft(bool right_to_left) = 0;
  // Opens the menu at a screen point and returns when it has closed, with the
  // item the user chose (none when the menu was dismissed). The desktop's
  // message loop keeps running meanwhile, so clock ticks go on, as under
  // TrackPopupMenu on Windows.
  virtual std::optional<MenuItem> Popup(int32_t x, int32_t y) = 0;
};

}  // namespace velmorant
