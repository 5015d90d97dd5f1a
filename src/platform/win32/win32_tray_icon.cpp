#include "platform/win32/win32_tray_icon.h"

#include <shellapi.h>

#include <algorithm>
#include <cwchar>

namespace velmorant {

std::u16string CutTrayTip(std::u16string_view hint, size_t limit) {
  if (hint.size() <= limit) return std::u16string(hint);
  size_t length = limit;
  const char16_t last = hint[length - 1];
  if (length > 0 && last >= 0xD800 && last <= 0xDBFF) --length;  // a pair's first half
  return std::u16string(hint.substr(0, length));
}

Win32TrayIcon::Win32TrayIcon(HWND window, HICON icon, TrayIconEvents events)
    : window_(window), icon_(icon), events_(std::move(events)) {}

Win32TrayIcon::~Win32TrayIcon() {
  SetVisible(false);
}

NOTIFYICONDATAW Win32TrayIcon::Data(UINT flags) const {
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof(data);
  data.hWnd = window_;
  data.uID = 1;
  data.uFlags = flags;
  data.uCallbackMessage = kTrayMessage;
  data.hIcon = icon_;
  const std::u16string tip = CutTrayTip(tip_, std::size(data.szTip) - 1);
  std::copy(tip.begin(), tip.end(), data.szTip);
  data.szTip[tip.size()] = L'\0';
  return data;
}

void Win32TrayIcon::SetVisible(bool visible) {
  visible_ = visible;
  if (visible && !added_) {
    NOTIFYICONDATAW data = Data(NIF_ICON | NIF_MESSAGE | NIF_TIP);
    added_ = ::Shell_NotifyIconW(NIM_ADD, &data) != FALSE;
  } else if (!visible && added_) {
    NOTIFYICONDATAW data = Data(0);
    ::Shell_NotifyIconW(NIM_DELETE, &data);
    added_ = false;
  }
}

void Win32TrayIcon::SetHint(std::u16string_view hint) {
  tip_ = CutTrayTip(hint);
  if (!added_) return;
  NOTIFYICONDATAW data = Data(NIF_TIP);
  ::Shell_NotifyIconW(NIM_MODIFY, &data);
}

void Win32TrayIcon::AfterMenu() {
  ::PostMessageW(window_, WM_NULL, 0, 0);
}

void Win32TrayIcon::Readd() {
  added_ = false;
  if (visible_) SetVisible(true);
}

void Win32TrayIcon::OnMessage(LPARAM mouse_message) {
  POINT point{};
  ::GetCursorPos(&point);
  switch (static_cast<UINT>(mouse_message)) {
    case WM_MOUSEMOVE:
      events_.hover();
      break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      events_.press();
      break;
    case WM_LBUTTONUP:
      events_.release(MouseButton::Left, point.x, point.y);
      break;
    case WM_RBUTTONUP:
      events_.release(MouseButton::Right, point.x, point.y);
      break;
    case WM_MBUTTONUP:
      events_.release(MouseButton::Middle, point.x, point.y);
      break;
    default:
      break;
  }
}

}  // namespace velmorant
