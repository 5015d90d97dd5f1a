#include "platform/win32/win32_popup_menu.h"

#include "platform/win32/win32_text.h"

namespace velmorant {

Win32PopupMenu::Win32PopupMenu(HWND owner) : owner_(owner) {
  menu_.Reset(::CreatePopupMenu());
  UniqueMenu languages(::CreatePopupMenu());
  if (!menu_ || !languages) return;
  HMENU menu = menu_.Get();
  // Placeholder captions; the clock sets every caption in its language.
  ::AppendMenuW(menu, MF_STRING, IdOf(MenuItem::ChooseColors1), L"Face ...");
  ::AppendMenuW(languages.Get(), MF_STRING, IdOf(MenuItem::Persian1),
                L"\x0641\x0627\x0631\x0633\x06CC");
  ::AppendMenuW(languages.Get(), MF_STRING, IdOf(MenuItem::N1),
                L"\x0422\x043E\x04B7\x0438\x043A\x04E3");
  ::AppendMenuW(languages.Get(), MF_STRING, IdOf(MenuItem::English1), L"English");
  languages_ = languages.Get();
  if (::AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(languages_), L"Language")) {
    languages.Release();
  }
  ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  ::AppendMenuW(menu, MF_STRING, IdOf(MenuItem::Stayontop1), L"On Top");
  ::AppendMenuW(menu, MF_STRING, IdOf(MenuItem::Hide1), L"Hide");
  ::AppendMenuW(menu, MF_STRING, IdOf(MenuItem::StartwithWindows1), L"Auto Run");
  ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  ::AppendMenuW(menu, MF_STRING, IdOf(MenuItem::About1), L"Info");
  ::AppendMenuW(menu, MF_STRING, IdOf(MenuItem::Exit1), L"Exit");
}

void Win32PopupMenu::SetCaption(MenuItem item, std::u16string_view caption) {
  std::wstring text = Wide(caption);
  MENUITEMINFOW info{};
  info.cbSize = sizeof(info);
  info.fMask = MIIM_STRING;
  info.dwTypeData = text.data();
  if (item == MenuItem::Languages1) {
    // The submenu's item has no command identifier: it is the second item.
    ::SetMenuItemInfoW(menu_.Get(), 1, TRUE, &info);
  } else {
    ::SetMenuItemInfoW(menu_.Get(), IdOf(item), FALSE, &info);
  }
}

void Win32PopupMenu::SetEnabled(MenuItem item, bool enabled) {
  ::EnableMenuItem(menu_.Get(), IdOf(item), MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
}

void Win32PopupMenu::SetChecked(MenuItem item, bool checked) {
  checked_[item] = checked;
  ::CheckMenuItem(menu_.Get(), IdOf(item), MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
}

bool Win32PopupMenu::IsChecked(MenuItem item) const {
  const auto found = checked_.find(item);
  return found != checked_.end() && found->second;
}

// Right to left is a layout of the whole menu at the time it opens
// (TPM_LAYOUTRTL): items read from the right, check marks on the right, and
// the submenu cascading leftwards, on Windows as in Wine. Items flagged
// MFT_RIGHTORDER are not used: Wine lays them out with no size at all, an
// empty box.
void Win32PopupMenu::SetRightToLeft(bool right_to_left) { right_to_left_ = right_to_left; }

std::optional<MenuItem> Win32PopupMenu::Popup(int32_t x, int32_t y) {
  if (open_ || !menu_) return std::nullopt;
  open_ = true;
  // Without the foreground the menu would not close on a click elsewhere.
  ::SetForegroundWindow(owner_);
  // A right-to-left layout mirrors the alignment too: "left" aligned, the
  // menu's right edge is at the pointer and it opens leftwards.
  const UINT layout = TPM_LEFTALIGN | (right_to_left_ ? TPM_LAYOUTRTL : 0);
  const BOOL chosen = ::TrackPopupMenuEx(menu_.Get(), TPM_RETURNCMD | TPM_RIGHTBUTTON | layout, x,
                                         y, owner_, nullptr);
  open_ = false;
  if (chosen <= 0 || chosen > static_cast<BOOL>(IdOf(MenuItem::Exit1))) return std::nullopt;
  return static_cast<MenuItem>(chosen - 1);
}

void Win32PopupMenu::Dismiss() {
  if (open_) ::EndMenu();
}

}  // namespace velmorant
