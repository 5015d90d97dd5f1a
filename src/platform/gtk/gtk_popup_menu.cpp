#include "platform/gtk/gtk_popup_menu.h"

#include <cstdio>
#include <utility>

#include "platform/gtk/gtk_text.h"

namespace velmorant {

GtkPopupMenu::GtkPopupMenu() {
  entries_[MenuItem::ChooseColors1].caption = "Face ...";
  // The language names are the same in every language.
  entries_[MenuItem::Persian1].caption = "فارسی";
  entries_[MenuItem::N1].caption = "Тоҷикӣ";
  entries_[MenuItem::English1].caption = "English";
}

GtkPopupMenu::~GtkPopupMenu() {
  if (menu_ == nullptr) return;
  g_signal_handlers_disconnect_by_data(menu_, this);
  gtk_widget_destroy(menu_);
  g_object_unref(menu_);
}

namespace {

// Where each item sits: the one description that both the GtkMenu and
// Rows() are built from.
struct Slot {
  MenuRow::Kind kind;
  MenuItem item;
  bool in_submenu;
};
using Kind = MenuRow::Kind;
constexpr Slot kLayout[] = {
    {Kind::Command, MenuItem::ChooseColors1, false},
    {Kind::Submenu, MenuItem::Languages1, false},
    {Kind::Radio, MenuItem::Persian1, true},
    {Kind::Radio, MenuItem::N1, true},
    {Kind::Radio, MenuItem::English1, true},
    {Kind::Separator, MenuItem::ChooseColors1, false},
    {Kind::Check, MenuItem::Stayontop1, false},
    {Kind::Command, MenuItem::Hide1, false},
    {Kind::Check, MenuItem::StartwithWindows1, false},
    {Kind::Separator, MenuItem::ChooseColors1, false},
    {Kind::Command, MenuItem::About1, false},
    {Kind::Command, MenuItem::Exit1, false},
};

}  // namespace

void GtkPopupMenu::Build() {
  menu_ = gtk_menu_new();
  g_object_ref_sink(menu_);
  g_signal_connect(menu_, "deactivate", G_CALLBACK(OnClosed), this);
  g_signal_connect(menu_, "hide", G_CALLBACK(OnClosed), this);
  languages_ = gtk_menu_new();

  for (const Slot& slot : kLayout) {
    GtkWidget* parent = slot.in_submenu ? languages_ : menu_;
    switch (slot.kind) {
      case Kind::Separator:
        gtk_menu_shell_append(GTK_MENU_SHELL(parent), gtk_separator_menu_item_new());
        break;
      case Kind::Submenu:
        gtk_menu_item_set_submenu(GTK_MENU_ITEM(Add(parent, slot.item, false)), languages_);
        break;
      case Kind::Radio:
        gtk_check_menu_item_set_draw_as_radio(GTK_CHECK_MENU_ITEM(Add(parent, slot.item, true)),
                                              TRUE);
        break;
      case Kind::Check:
        Add(parent, slot.item, true);
        break;
      case Kind::Command:
        Add(parent, slot.item, false);
        break;
    }
  }
  ApplyDirection();
  gtk_widget_show_all(menu_);
}

std::vector<MenuRow> GtkPopupMenu::Rows() const {
  std::vector<MenuRow> rows;
  for (const Slot& slot : kLayout) {
    MenuRow row;
    row.kind = slot.kind;
    row.item = slot.item;
    if (slot.kind != Kind::Separator) {
      const auto found = entries_.find(slot.item);
      if (found != entries_.end()) {
        row.caption = found->second.caption;
        row.enabled = found->second.enabled;
        row.checked = found->second.checked;
      }
    }
    std::vector<MenuRow>& into = slot.in_submenu && !rows.empty() ? rows.back().children : rows;
    into.push_back(std::move(row));
  }
  return rows;
}

void GtkPopupMenu::Changed() const {
  if (changed_) changed_();
}

GtkWidget* GtkPopupMenu::Add(GtkWidget* menu, MenuItem item, bool check) {
  Entry& entry = entries_[item];
  GtkWidget* widget = check ? gtk_check_menu_item_new_with_label(entry.caption.c_str())
                            : gtk_menu_item_new_with_label(entry.caption.c_str());
  // Marked before our handler listens: the mark activates the item.
  if (check) gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(widget), entry.checked);
  gtk_widget_set_sensitive(widget, entry.enabled);
  gtk_menu_shell_append(GTK_MENU_SHELL(menu), widget);
  g_object_set_data(G_OBJECT(widget), "velmorant-item",
                    GINT_TO_POINTER(static_cast<int>(item) + 1));
  g_signal_connect(widget, "activate", G_CALLBACK(OnActivate), this);
  entry.widget = widget;
  return widget;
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
  self->chosen_ = item;
}

// GTK deactivates the menu before it activates the chosen item, both within
// one event: the loop ends after that event, with the choice known.
void GtkPopupMenu::OnClosed(GtkWidget*, gpointer data) {
  auto* self = static_cast<GtkPopupMenu*>(data);
  if (self->open_loop_ != nullptr) g_main_loop_quit(self->open_loop_);
}

void GtkPopupMenu::SetCaption(MenuItem item, std::u16string_view caption) {
  Entry& entry = entries_[item];
  std::string text = GtkText(caption);
  if (text == entry.caption) return;
  entry.caption = std::move(text);
  if (entry.widget != nullptr) {
    gtk_menu_item_set_label(GTK_MENU_ITEM(entry.widget), entry.caption.c_str());
  }
  Changed();
}

void GtkPopupMenu::SetEnabled(MenuItem item, bool enabled) {
  Entry& entry = entries_[item];
  if (entry.enabled == enabled) return;
  entry.enabled = enabled;
  if (entry.widget != nullptr) gtk_widget_set_sensitive(entry.widget, enabled);
  Changed();
}

void GtkPopupMenu::SetChecked(MenuItem item, bool checked) {
  Entry& entry = entries_[item];
  if (entry.checked == checked) return;
  entry.checked = checked;
  if (entry.widget != nullptr && GTK_IS_CHECK_MENU_ITEM(entry.widget)) {
    updating_ = true;  // setting the mark activates the item
    gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(entry.widget), checked);
    updating_ = false;
  }
  Changed();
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
  if (direction_ == direction) return;
  direction_ = direction;
  if (menu_ != nullptr) ApplyDirection();
  Changed();
}

void GtkPopupMenu::ApplyDirection() {
  if (!direction_) return;
  SetDirectionDeep(menu_, *direction_);
  SetDirectionDeep(languages_, *direction_);
}

void GtkPopupMenu::Dismiss() {
  if (open_loop_ == nullptr) return;
  gtk_menu_shell_deactivate(GTK_MENU_SHELL(menu_));
  g_main_loop_quit(open_loop_);
}

namespace {

// The event that asked for the menu lets GTK take the pointer grab. A menu
// asked for over D-Bus (a tray host's ContextMenu) comes with none, and GTK
// needs one to know whose pointer to grab.
GdkEvent* TriggerEvent(GdkWindow* root) {
  if (GdkEvent* current = gtk_get_current_event()) return current;
  GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(root));
  GdkDevice* pointer = seat != nullptr ? gdk_seat_get_pointer(seat) : nullptr;
  if (pointer == nullptr) return nullptr;
  GdkEvent* event = gdk_event_new(GDK_BUTTON_PRESS);
  event->button.window = GDK_WINDOW(g_object_ref(root));
  event->button.time = GDK_CURRENT_TIME;
  event->button.button = 3;
  gdk_event_set_device(event, pointer);
  return event;
}

}  // namespace

std::optional<MenuItem> GtkPopupMenu::Popup(int32_t x, int32_t y) {
  if (open_loop_ != nullptr) return std::nullopt;  // already open
  if (menu_ == nullptr) Build();
  chosen_.reset();
  GdkWindow* root = gdk_screen_get_root_window(gtk_widget_get_screen(menu_));
  GdkEvent* event = TriggerEvent(root);
  // A click on one of our windows opens the menu at the click, on that
  // window: its coordinates are logical pixels at any scale, where the
  // caller's are the clock's device pixels, and a Wayland popup needs the
  // surface it belongs to. A menu asked for otherwise opens at the point
  // given, on the screen.
  GdkWindow* anchor = root;
  GdkRectangle point{x, y, 1, 1};
  if (event != nullptr && event->type == GDK_BUTTON_RELEASE && event->button.window != nullptr &&
      event->button.window != root) {
    anchor = event->button.window;
    point = {static_cast<int>(event->button.x), static_cast<int>(event->button.y), 1, 1};
  }
  gtk_menu_popup_at_rect(GTK_MENU(menu_), anchor, &point, GDK_GRAVITY_NORTH_WEST,
                         GDK_GRAVITY_NORTH_WEST, event);
  if (event != nullptr) gdk_event_free(event);
  // Without a grab GTK does not show the menu, and nothing would close it.
  if (!gtk_widget_get_visible(menu_)) {
    std::fprintf(stderr,
                 "velmorant: the menu did not open: the pointer and keyboard are held "
                 "elsewhere\n");
    return std::nullopt;
  }
  open_loop_ = g_main_loop_new(nullptr, FALSE);
  g_main_loop_run(open_loop_);
  g_main_loop_unref(open_loop_);
  open_loop_ = nullptr;
  return std::exchange(chosen_, std::nullopt);
}

}  // namespace velmorant
