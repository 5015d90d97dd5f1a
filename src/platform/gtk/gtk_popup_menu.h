#pragma once

#include <gtk/gtk.h>

#include <map>
#include <optional>

#include "app/ports/popup_menu.h"

namespace velmorant {

// The popup menu as a GtkMenu, run in a nested main loop until it closes, as
// TrackPopupMenu runs one on Windows. The core owns the check marks: GTK flips
// a check item by itself when it is chosen, so the menu puts the mark back
// before reporting the choice, and the core then sets it as it decides.
class GtkPopupMenu final : public PopupMenu {
 public:
  GtkPopupMenu();
  ~GtkPopupMenu() override;
  GtkPopupMenu(const GtkPopupMenu&) = delete;
  GtkPopupMenu& operator=(const GtkPopupMenu&) = delete;

  void SetCaption(MenuItem item, std::u16string_view caption) override;
  void SetEnabled(MenuItem item, bool enabled) override;
  void SetChecked(MenuItem item, bool checked) override;
  bool IsChecked(MenuItem item) const override;
  void SetRightToLeft(bool right_to_left) override;
  std::optional<MenuItem> Popup(int32_t x, int32_t y) override;

  // Closes an open menu with no choice: the program is ending, and an open
  // menu would keep its loop running (EndMenu on Windows).
  void Dismiss();

  GtkWidget* Widget() const { return menu_; }

 private:
  struct Entry {
    GtkWidget* widget = nullptr;
    bool checked = false;
  };
  static void OnActivate(GtkMenuItem* widget, gpointer self);
  static void OnClosed(GtkWidget*, gpointer self);
  GtkWidget* Add(GtkWidget* menu, MenuItem item, GtkWidget* widget);

  GtkWidget* menu_ = nullptr;
  GtkWidget* languages_ = nullptr;
  std::map<MenuItem, Entry> entries_;
  bool updating_ = false;  // our own changes, not the user's choice
  GMainLoop* open_loop_ = nullptr;  // while the menu is open
  std::optional<MenuItem> chosen_;
};

}  // namespace velmorant
