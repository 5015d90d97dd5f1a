#include "platform/gtk/gtk_popup_menu.h"

#include "platform/gtk/gtk_text.h"

namespace velmorant {

GtkWidget* GtkPopupMenu::Add(GtkWidget* menu, MenuItem item, GtkWidget* widget) {
  gtk_menu_shell_append(GTK_MENU_SHELL(menu), widget);
  g_object_set_data(G_OBJECT(widget), "velmorant-item",
                    GINT_TO_POINTER(static_cast<int>(item) + 1));
  g_signal_connect(widget, "activate", G_CALLBACK(OnActivate), this);
  entries_[item].widget = widget;
  return widget;
}

GtkPopupMenu::GtkPopupMenu(std::function<void(MenuItem)> on_command)
    : on_command_(std::move(on_command)) {
  menu_ = gtk_menu_new();
  g_object_ref_sink(menu_);
  languages_ = gtk_menu_new();

  Add(menu_, MenuItem::ChooseColors1, gtk_menu_item_new_with_label("Face ..."));
  GtkWidget* languages_item = Add(menu_, MenuItem::Languages1, gtk_menu_item_new_with_label(""));
  gtk_menu_item_set_submenu(GTK_MENU_ITEM(languages_item), languages_);
  // The language names are the same in every language.
  Add(languages_, MenuItem::Persian1, gtk_check_menu_item_new_with_label("فارسی"));
  Add(languages_, MenuItem::N1, gtk_check_menu_item_new_with_label("Тоҷикӣ"));
  Add(languages_, MenuItem::English1, gtk_check_menu_item_new_with_label("English"));
  for (MenuItem item : {MenuItem::Persian1, MenuItem::N1, MenuItem::English1}) {
    gtk_check_menu_item_set_draw_as_radio(GTK_CHECK_MENU_ITEM(entries_[item].widget), TRUE);
  }
  gtk_menu_shell_append(GTK_MENU_SHELL(menu_), gtk_separator_menu_item_new());
  Add(menu_, MenuItem::Stayontop1, gtk_check_menu_item_new_with_label(""));
  Add(menu_, MenuItem::Hide1, gtk_menu_item_new_with_label(""));
  Add(menu_, MenuItem::StartwithWindows1, gtk_check_menu_item_new_with_label(""));
  gtk_menu_shell_append(GTK_MENU_SHELL(menu_), gtk_separator_menu_item_new());
  Add(menu_, MenuItem::About1, gtk_menu_item_new_with_label(""));
  Add(menu_, MenuItem::Exit1, gtk_menu_item_new_with_label(""));
  gtk_widget_show_all(menu_);
}

GtkPopupMenu::~GtkPopupMenu() {
  gtk_widget_destroy(menu_);
  g_object_unref(menu_);
}

void GtkPopupMenu::OnActivate(GtkMenuItem* widget, gpointer data) {
  auto* self = static_cast<GtkPopupMenu*>(data);
  if (self->updating_) return;
  const auto item = static_cast<MenuItem>(
      GPOINTER_TO_INT(g_object_get_data(G_OBJECT(widget), "velmorant-item")) - 1);
  if (item == MenuItem::Languages1) return;  // opens the submenu
  const Entry& entry = self->entries_[item];
  if (GTK_IS_CHECK_MENU_ITEM(widget)) {
    self->updating_ = true;
    gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(widget), entry.checked);
    self->updating_ = false;
  }
  self->on_command_(item);
}

void GtkPopupMenu::SetCaption(MenuItem item, std::u16string_view caption) {
  gtk_menu_item_set_label(GTK_MENU_ITEM(entries_[item].widget), GtkText(caption).c_str());
}

void GtkPopupMenu::SetEnabled(MenuItem item, bool enabled) {
  gtk_widget_set_sensitive(entries_[item].widget, enabled);
}

void GtkPopupMenu::SetChecked(MenuItem item, bool checked) {
  Entry& entry = entries_[item];
  entry.checked = checked;
  if (!GTK_IS_CHECK_MENU_ITEM(entry.widget)) return;
  updating_ = true;  // setting the mark activates the item
  gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(entry.widget), checked);
  updating_ = false;
}

bool GtkPopupMenu::IsChecked(MenuItem item) const {
  const auto found = entries_.find(item);
  return found != entries_.end() && found->second.checked;
}

namespace {

// GTK 3 does not pass a direction down to children: the items' labels need it
// as much as the items.
void SetDirectionDeep(GtkWidget* widget, GtkTextDirection direction) {
  gtk_widget_set_direction(widget, direction);
  if (!GTK_IS_CONTAINER(widget)) return;
  GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
  for (GList* child = children; child != nullptr; child = child->next) {
    SetDirectionDeep(GTK_WIDGET(child->data), direction);
  }
  g_list_free(children);
}

}  // namespace

// The direction reaches the menu, the submenu, every item and its label.
void GtkPopupMenu::SetRightToLeft(bool right_to_left) {
  const GtkTextDirection direction = right_to_left ? GTK_TEXT_DIR_RTL : GTK_TEXT_DIR_LTR;
  SetDirectionDeep(menu_, direction);
  SetDirectionDeep(languages_, direction);
}

void GtkPopupMenu::Popup(int32_t, int32_t) {
  // The point is where the pointer is: GTK places the menu there from the
  // event that asked for it.
  GdkEvent* event = gtk_get_current_event();
  gtk_menu_popup_at_pointer(GTK_MENU(menu_), event);
  if (event != nullptr) gdk_event_free(event);
}

}  // namespace velmorant
