#pragma once

#include <gio/gio.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/ports/mouse_button.h"
#include "app/ports/popup_menu.h"
#include "platform/gtk/gtk_object_ptr.h"
#include "platform/gtk/gtk_popup_menu.h"
#include "platform/gtk/sni_dbus_handles.h"
#include "platform/gtk/sni_dbus_menu.h"
#include "platform/gtk/sni_pixmaps.h"

namespace velmorant {

struct SniTrayEvents {
  std::function<void()> press;
  std::function<void()> hover;  // asks for a fresh hint
  std::function<void(MouseButton, int32_t, int32_t)> release;
  std::function<void(MenuItem)> menu_command;
  std::function<void()> host_changed;  // HostThere() changed
};

// The tooltip a StatusNotifierItem host shows: a title and the text beneath.
struct SniToolTip {
  std::string title;
  std::string text;
};
// The hint's first line (the weekday) is the title, the rest the text
// (UTF-8, LF breaks).
SniToolTip ToolTipFromHint(std::string_view hint);

// Whether `service`, as a watcher names an item in its signals and list,
// is our item: our bus name or unique name, alone or followed by the item's
// path ("name/path", or "name@/path" as GNOME's extension writes it).
bool NamesSniItem(std::string_view service, std::string_view bus_name,
                  std::string_view unique_name);

// The tray icon as a StatusNotifierItem on the session bus, with the popup
// menu exported beside it. It registers with the StatusNotifierWatcher
// whenever one is there, and again when one comes back, or when one drops
// the item just after taking it (a few times, then it gives up). Hosts ask
// for the tooltip when they like rather than on hover, so while a host shows
// the item the hint is kept fresh: each minute, and after each change of the
// menu (a new language) or click.
class SniTrayIcon {
 public:
  SniTrayIcon(std::vector<SniPixmap> pixmaps, GtkPopupMenu& menu, SniTrayEvents events);
  ~SniTrayIcon();
  SniTrayIcon(const SniTrayIcon&) = delete;
  SniTrayIcon& operator=(const SniTrayIcon&) = delete;

  void SetVisible(bool visible);
  void SetHint(std::u16string_view hint);
  // A watcher is there with a host that shows its items, and took ours (or
  // is about to: the registration goes out once the main loop runs).
  bool HostThere() const;

 private:
  bool Connect();
  void Export();
  void ProbeWatcher();
  void Register();
  bool Ours(std::string_view service) const;
  void ItemLeft();
  void ListedItems(GVariant* items);
  void ReadHost();
  void HostMaybeChanged();
  void ArmHintRefresh();
  void RefreshHint();
  void Emit(const char* signal, GVariant* parameters);
  void Call(const std::string& method, GVariant* parameters, GDBusMethodInvocation* invocation);
  GVariant* Property(const std::string& name) const;

  static void OnNameAcquired(GDBusConnection*, const gchar*, gpointer self);
  static void OnNameLost(GDBusConnection*, const gchar*, gpointer self);
  static void OnWatcherAppeared(GDBusConnection*, const gchar*, const gchar*, gpointer self);
  static void OnWatcherVanished(GDBusConnection*, const gchar*, gpointer self);
  static void OnWatcherSignal(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                              const gchar*, GVariant*, gpointer self);
  static void OnWatcherPropertiesChanged(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                         const gchar*, GVariant*, gpointer self);
  static void OnRegistered(GObject* connection, GAsyncResult* result, gpointer self);
  static void OnHostRead(GObject* connection, GAsyncResult* result, gpointer self);

  SniTrayEvents events_;
  GtkPopupMenu& menu_;
  VariantPtr pixmaps_;  // a(iiay), made once
  std::string bus_name_;
  bool visible_ = false;
  SniToolTip tooltip_;
  // From the host, for its next click only.
  std::string activation_token_;

  bool name_owned_ = false;
  bool watcher_present_ = false;
  std::string watcher_owner_;    // the watcher's unique name
  std::string registered_with_;  // the watcher we registered with, or are registering with
  bool registering_ = false;     // a registration is out, its answer not yet in
  bool registration_failed_ = false;
  // GNOME's extension may drop the item just after taking it, when it fails
  // to read it, and takes it again when asked.
  bool dropped_ = false;  // since the watcher last took it
  bool gave_up_ = false;  // on this watcher: it dropped the item each time
  bool listed_ = false;   // the watcher's list has named the item since it took it
  int retries_ = 0;       // registrations again since the item last stayed
  bool host_registered_ = false;
  bool host_reported_ = false;  // HostThere() as last told

  // Destroyed from the last up: the callbacks stop before what they use goes,
  // and the connection outlives everything exported on it.
  GObjectPtr<GDBusConnection> connection_;
  GObjectPtr<GCancellable> cancellable_;
  ExportedObject item_object_;
  std::unique_ptr<SniDbusMenu> dbus_menu_;
  SignalSubscription watcher_signals_;
  SignalSubscription watcher_properties_;
  NameOwnerId name_owner_;
  NameWatchId watcher_watch_;
  SourceId hint_refresh_;
  SourceId retry_;
  SourceId held_;  // runs once the item has stayed long enough to start over
};

}  // namespace velmorant
