#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <map>

#include "app/ports/popup_menu.h"

namespace velmorant {

// The popup menu as a GtkMenu. The core owns the check marks: GTK flips a
// check item by itself when it is chosen, so the menu puts the mark back
// before reporting the command, and the core then sets it as it decides.
class GtkPopupMenu final : public PopupMenu {
 public:
  explicit GtkPopupMenu(std::function<void(MenuItem)> on_command);
  ~GtkPopupMenu() override;
  GtkPopupMenu(const GtkPopupMenu&) = delete;
  GtkPopupMenu& operator=(const GtkPopupMenu&) = delete;

  void SetCaption(MenuItem item, std::u16string_view caption) override;
  void SetEnabled(MenuItem item, bool enabled) override;
  void SetChecked(MenuItem item, bool checked) override;
  bool IsChecked(MenuItem item) const override;
  void SetRightToLeft(bool right_to_left) override;
  void Popup(int32_t x, int32_t y) override;

  GtkWidget* Widget() const { return menu_; }

 private:
  struct Entry {
    GtkWidget* widget = nullptr;
    bool checked = false;
  };
  static void OnActivate(GtkMenuItem* widget, gpointer self);
  GtkWidget* Add(GtkWidget* menu, MenuItem item, GtkWidget* widget);

  std::function<void(MenuItem)> on_command_;
  GtkWidget* menu_ = nullptr;
  GtkWidget* languages_ = nullptr;
  std::map<MenuItem, Entry> entries_;
  bool updating_ = false;  // our own changes, not the user's choice
};

}  // namespace velmorant
