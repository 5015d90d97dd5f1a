#pragma once

#include <cstdint>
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

// The popup menu shared by the clock window and the tray icon. The desktop
// layer reports a chosen item back to the application's MenuCommand.
class PopupMenu {
 public:
  virtual ~PopupMenu() = default;
  virtual void SetCaption(MenuItem item, std::u16string_view caption) = 0;
  virtual void SetEnabled(MenuItem item, bool enabled) = 0;
  virtual void SetChecked(MenuItem item, bool checked) = 0;
  virtual bool IsChecked(MenuItem item) const = 0;
  // Right to left applies to the menu, every item and the submenu.
  virtual void SetRightToLeft(bool right_to_left) = 0;
  // Opens the menu at a screen point; returns when it has closed.
  virtual void Popup(int32_t x, int32_t y) = 0;
};

// The notification-area icon.
class TrayIcon {
 public:
  virtual ~TrayIcon() = default;
  virtual void SetVisible(bool visible) = 0;
  virtual void SetHint(std::u16string_view hint) = 0;
  // After the tray's menu closes: lets the system finish the menu's focus
  // handling (WM_NULL posted to the main window on Windows).
  virtual void AfterMenu() = 0;
};

}  // namespace velmorant
