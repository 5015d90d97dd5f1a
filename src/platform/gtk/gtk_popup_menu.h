#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/ports/popup_menu.h"

namespace velmorant {

// One row of the menu as it stands, for other views of the same menu (the
// tray's exported menu): they show what the GtkMenu shows, never their own copy.
struct MenuRow {
  enum class Kind { Command, Check, Radio, Submenu, Separator };
  Kind kind = Kind::Command;
  MenuItem item = MenuItem::ChooseColors1;  // meaningless for a separator
  std::string caption;                      // UTF-8
  bool enabled = true;
  bool checked = false;
  std::vector<MenuRow> children;  // a submenu's rows
};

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

  // The rows in the order the menu shows them, with their captions, marks
  // and greyed states.
  std::vector<MenuRow> Rows() const;
  bool RightToLeft() const { return direction_ == GTK_TEXT_DIR_RTL; }
  // Called after each change of a caption, mark, greyed state or direction.
  void SetChangedHandler(std::function<void()> changed) { changed_ = std::move(changed); }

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
  void Changed() const;

  GtkWidget* menu_ = nullptr;
  GtkWidget* languages_ = nullptr;
  std::map<MenuItem, Entry> entries_;
  std::optional<GtkTextDirection> direction_;  // unset: the toolkit's default

  std::function<void()> changed_;

  bool updating_ = false;  // our own changes, not the user's choice
  GMainLoop* open_loop_ = nullptr;  // while the menu is open
  std::optional<MenuItem> chosen_;
};

}  // namespace velmorant
