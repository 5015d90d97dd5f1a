#pragma once

#include <string_view>

namespace velmorant {

// The notification-area icon.
class TrayIcon {
 public:
  virtual ~TrayIcon() = default;
  virtual void SetVisible(bool visible) = 0;
  virtual void SetHint(std::u16string_view hint) = 0;
  // Whether a notification area shows the icon (or is there to show it).
  // Without one a hidden clock could not be shown again; a desktop that
  // always has one keeps this answer. The desktop reports changes through
  // MainForm::TrayIconShownChanged.
  virtual bool InTray() const { return true; }
  // After the tray's menu closes: lets the system finish the menu's focus
  // handling (WM_NULL posted to the main window on Windows).
  virtual void AfterMenu() = 0;
};

}  // namespace velmorant
