#pragma once

#include <windows.h>

#include <map>

#include "app/ports/popup_menu.h"
#include "platform/win32/win32_handles.h"

namespace velmorant {

// The popup menu as a Win32 popup with the Language submenu, opened with
// TrackPopupMenu, which runs its own message loop and returns the choice.
class Win32PopupMenu final : public PopupMenu {
 public:
  explicit Win32PopupMenu(HWND owner);
  Win32PopupMenu(const Win32PopupMenu&) = delete;
  Win32PopupMenu& operator=(const Win32PopupMenu&) = delete;

  void SetCaption(MenuItem item, std::u16string_view caption) override;
  void SetEnabled(MenuItem item, bool enabled) override;
  void SetChecked(MenuItem item, bool checked) override;
  bool IsChecked(MenuItem item) const override;
  void SetRightToLeft(bool right_to_left) override;
  std::optional<MenuItem> Popup(int32_t x, int32_t y) override;

  // Closes an open menu with no choice: an open menu would keep its loop
  // running past WM_QUIT.
  void Dismiss();
  bool IsOpen() const { return open_; }
  HMENU Handle() const { return menu_.Get(); }
  HMENU Languages() const { return languages_; }

 private:
  static UINT IdOf(MenuItem item) { return static_cast<UINT>(item) + 1; }

  HWND owner_;
  UniqueMenu menu_;
  HMENU languages_ = nullptr;  // owned by menu_ once attached
  std::map<MenuItem, bool> checked_;
  bool right_to_left_ = false;
  bool open_ = false;
};

}  // namespace velmorant
