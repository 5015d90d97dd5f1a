#pragma once

#include <string_view>

namespace velmorant {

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
