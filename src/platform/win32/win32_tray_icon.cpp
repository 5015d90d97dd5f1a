/*
 * Keeps one notification area icon in step with what the program asks for and turns its mouse
 * messages into events. The wish (visible_) is kept apart from what the shell holds (added_) and
 * from whether the last add failed (refused_). SetVisible reconciles them, and Readd goes through
 * it again once the shell has lost the icon.
 */
#include "platform/win32/win32_tray_icon.h"

#include <shellapi.h>

#include <algorithm>
#include <cwchar>

#include "platform/win32/win32_diagnostics.h"

namespace velmorant {

std::u16string CutTrayTip(std::u16string_view hint, size_t limit) {
  if (hint.size() <= limit) return std::u16string(hint);
  size_t length = limit;
  const char16_t last = hint[length - 1];
  if (length > 0 && last >= 0xD800 && last <= 0xDBFF) --length;  // a pair's first half
  return std::u16string(hint.substr(0, length));
}

Win32TrayIcon::Win32TrayIcon(HWND window, HICON icon, TrayIconEvents events,
                             NotifyIconCall notify)
    : window_(window), icon_(icon), events_(std::move(events)), notify_(std::move(notify)) {
  if (!notify_) notify_ = [](DWORD message, NOTIFYICONDATAW* data) {
    return ::Shell_NotifyIconW(message, data);
  };
}

Win32TrayIcon::~Win32TrayIcon() {
  // Without this the shell could go on showing an icon whose window is gone. Hiding leaves
  // refused_ alone, so no event fires from here.
  SetVisible(false);
}

NOTIFYICONDATAW Win32TrayIcon::Data(UINT flags) const {
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof(data);
  data.hWnd = window_;
  // The window and this number together identify the icon, so add, change and delete must all use
  // the same pair.
  data.uID = 1;
  data.uFlags = flags;
  data.uCallbackMessage = kTrayMessage;
  data.hIcon = icon_;
  const std::u16string tip = CutTrayTip(tip_, std::size(data.szTip) - 1);
  std::copy(tip.begin(), tip.end(), data.szTip);
  data.szTip[tip.size()] = L'\0';
  return data;
}

// A busy Explorer can time out on NIM_ADD and still add the icon: an icon
// that then takes a change is there.
bool Win32TrayIcon::Add() {
  NOTIFYICONDATAW data = Data(NIF_ICON | NIF_MESSAGE | NIF_TIP);
  if (notify_(NIM_ADD, &data) != FALSE) return true;
  // Read before the second call, which may overwrite it.
  const DWORD error = ::GetLastError();
  if (notify_(NIM_MODIFY, &data) != FALSE) return true;
  ReportFailure(L"the notification area refused the icon; the clock stays on the screen", error);
  return false;
}

void Win32TrayIcon::SetVisible(bool visible) {
  // Stored even if the add then fails, so that Readd knows to try again.
  visible_ = visible;
  const bool refused = refused_;
  if (visible && !added_) {
    added_ = Add();
    refused_ = !added_;
  } else if (!visible && added_) {
    NOTIFYICONDATAW data = Data(0);
    notify_(NIM_DELETE, &data);
    added_ = false;
  }
  if (refused != refused_ && events_.shown_changed) events_.shown_changed();
}

void Win32TrayIcon::SetHint(std::u16string_view hint) {
  tip_ = CutTrayTip(hint);
  if (!added_) return;
  NOTIFYICONDATAW data = Data(NIF_TIP);
  // The icon is gone (a shell that restarted and never announced it): it is
  // added again, or the clock must stay on the screen, as after a failed add.
  if (notify_(NIM_MODIFY, &data) == FALSE) Readd();
}

// Customary after TrackPopupMenu on a notification icon: without a message to the window, the next
// menu may close as soon as it opens.
void Win32TrayIcon::AfterMenu() {
  ::PostMessageW(window_, WM_NULL, 0, 0);
}

void Win32TrayIcon::Readd() {
  // SetVisible adds only while added_ is false; an icon meant to be hidden stays hidden.
  added_ = false;
  if (visible_) SetVisible(true);
}

void Win32TrayIcon::OnMessage(LPARAM mouse_message) {
  // The callback's lParam carries no position here, so the point is where the cursor is when the
  // message is handled.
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
