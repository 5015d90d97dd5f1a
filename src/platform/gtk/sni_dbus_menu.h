#pragma once

#include <gio/gio.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/ports/popup_menu.h"
#include "platform/gtk/gtk_popup_menu.h"
#include "platform/gtk/sni_dbus_handles.h"

namespace velmorant {

// The popup menu exported as com.canonical.dbusmenu, which StatusNotifierItem
// hosts draw as their own menu. It reads the GtkPopupMenu's rows each time it
// is asked, and tells the host when they change (then runs `changed`); a
// click runs `chosen`, the path a choice in the GtkMenu takes.
class SniDbusMenu {
 public:
  SniDbusMenu(GDBusConnection* connection, const char* path, GtkPopupMenu& menu,
              std::function<void(MenuItem)> chosen, std::function<void()> changed);
  ~SniDbusMenu();
  SniDbusMenu(const SniDbusMenu&) = delete;
  SniDbusMenu& operator=(const SniDbusMenu&) = delete;

  bool Exported() const { return static_cast<bool>(object_); }

 private:
  static void OnMethodCall(GDBusConnection*, const gchar* sender, const gchar* path,
                           const gchar* interface, const gchar* method, GVariant* parameters,
                           GDBusMethodInvocation* invocation, gpointer self);
  static GVariant* OnGetProperty(GDBusConnection*, const gchar* sender, const gchar* path,
                                 const gchar* interface, const gchar* property, GError** error,
                                 gpointer self);
  void Call(const std::string& method, GVariant* parameters, GDBusMethodInvocation* invocation);
  // A click on an item that can be chosen chooses it; other events change nothing.
  void Event(int32_t id, const char* event);
  void MenuChanged();
  void EmitItemsPropertiesUpdated();
  void EmitLayoutUpdated();
  void Emit(const char* signal, GVariant* parameters);
  const char* TextDirection() const;

  GDBusConnection* connection_;  // outlives us: the tray item holds it
  std::string path_;
  GtkPopupMenu& menu_;
  std::function<void(MenuItem)> chosen_;
  std::function<void()> changed_;
  uint32_t revision_ = 1;
  std::vector<MenuRow> told_;   // the rows as the host last heard of them
  bool right_to_left_ = false;  // as last told to the host
  SourceId pending_update_;     // the changes of one core action go out as one
  ExportedObject object_;
};

}  // namespace velmorant
