#pragma once

#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <functional>
#include <string>

#include "app/ports/mouse_button.h"
#include "app/ports/tray_icon.h"

namespace velmorant {

// The notification area keeps at most this many characters of a tip.
inline constexpr size_t kTrayTipLength = 127;

// The first `limit` code units of `hint`, one fewer when the cut would split
// a surrogate pair.
std::u16string CutTrayTip(std::u16string_view hint, size_t limit = kTrayTipLength);

struct TrayIconEvents {
  std::function<void()> press;
  std::function<void()> hover;
  std::function<void(MouseButton, int32_t, int32_t)> release;  // screen point
};

// Shell_NotifyIconW on the clock window, which routes kTrayMessage here and
// asks for Readd when Explorer restarts.
class Win32TrayIcon final : public TrayIcon {
 public:
  static constexpr UINT kTrayMessage = WM_APP + 1;

  Win32TrayIcon(HWND window, HICON icon, TrayIconEvents events);
  ~Win32TrayIcon() override;
  Win32TrayIcon(const Win32TrayIcon&) = delete;
  Win32TrayIcon& operator=(const Win32TrayIcon&) = delete;

  void SetVisible(bool visible) override;
  void SetHint(std::u16string_view hint) override;
  void AfterMenu() override;

  // The callback message's lParam: the mouse message over the icon.
  void OnMessage(LPARAM mouse_message);
  // Explorer's TaskbarCreated: a new notification area lost our icon.
  void Readd();
  bool Visible() const { return added_; }
  const std::u16string& Tip() const { return tip_; }

 private:
  NOTIFYICONDATAW Data(UINT flags) const;

  HWND window_;
  HICON icon_;
  TrayIconEvents events_;
  std::u16string tip_;
  bool visible_ = false;
  bool added_ = false;
};

}  // namespace velmorant
