#pragma once

#include <gtk/gtk.h>

#include <map>
#include <optional>
#include <string>

#include "app/ports/popup_menu.h"

namespace velmorant {

// The popup menu as a GtkMenu, run in a nested main loop until it closes, as
// TrackPopupMenu runs one on Windows. The core owns the check marks: GTK flips
// a check item by itself when it is chosen, so the menu puts the mark back
// before reporting the choice, and the core then sets it as it decides.
// The widgets are built when the menu first opens: until then the captions
// and marks the core sets wait here, and a clock whose menu is never opened
// keeps no menu in memory.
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

 private:
  struct Entry {
    GtkWidget* widget = nullptr;  // null until the menu is built
    std::string caption;
    bool enabled = true;
    bool checked = false;
  };
  static void OnActivate(GtkMenuItem* widget, gpointer self);
  static void OnClosed(GtkWidget*, gpointer self);
  void Build();
  GtkWidget* Add(GtkWidget* menu, MenuItem item, bool check);
  void ApplyDirection();

  GtkWidget* menu_ = nullptr;
  GtkWidget* languages_ = nullptr;
  std::map<MenuItem, Entry> entries_;
  std::optional<GtkTextDirection> direction_;  // unset: the toolkit's default

  bool updating_ = false;  // our own changes, not the user's choice
  GMainLoop* open_loop_ = nullptr;  // while the menu is open
  std::optional<MenuItem> chosen_;
};

}  // namespace velmorant
