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
  // InTray's answer changed: the shell refused the icon, or took it later.
  std::function<void()> shown_changed;
};

// Shell_NotifyIconW, or a stand-in for tests.
using NotifyIconCall = std::function<BOOL(DWORD, NOTIFYICONDATAW*)>;

// Shell_NotifyIconW on the clock window, which routes kTrayMessage here and
// asks for Readd when Explorer (re)starts its notification area.
class Win32TrayIcon final : public TrayIcon {
 public:
  static constexpr UINT kTrayMessage = WM_APP + 1;

  Win32TrayIcon(HWND window, HICON icon, TrayIconEvents events, NotifyIconCall notify = {});
  ~Win32TrayIcon() override;
  Win32TrayIcon(const Win32TrayIcon&) = delete;
  Win32TrayIcon& operator=(const Win32TrayIcon&) = delete;

  void SetVisible(bool visible) override;
  void SetHint(std::u16string_view hint) override;
  void AfterMenu() override;
  // False while the shell refuses the icon (no notification area yet, or
  // Explorer gone): the clock must then stay on the screen.
  bool InTray() const override { return !refused_; }

  // The callback message's lParam: the mouse message over the icon.
  void OnMessage(LPARAM mouse_message);
  // Explorer's TaskbarCreated: a new notification area lost our icon.
  void Readd();
  bool Visible() const { return added_; }
  const std::u16string& Tip() const { return tip_; }

 private:
  NOTIFYICONDATAW Data(UINT flags) const;
  bool Add();

  HWND window_;
  HICON icon_;
  TrayIconEvents events_;
  NotifyIconCall notify_;
  std::u16string tip_;
  bool visible_ = false;
  bool added_ = false;
  bool refused_ = false;
};

}  // namespace velmorant
