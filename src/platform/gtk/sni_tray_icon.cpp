#include "platform/gtk/sni_tray_icon.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "platform/gtk/gtk_session_bus.h"
#include "platform/gtk/gtk_text.h"
#include "platform/gtk/wayland_window_state.h"

namespace velmorant {
namespace {

constexpr const char* kItemInterface = "org.kde.StatusNotifierItem";
constexpr const char* kItemPath = "/StatusNotifierItem";
constexpr const char* kMenuPath = "/MenuBar";
constexpr const char* kWatcherName = "org.kde.StatusNotifierWatcher";
constexpr const char* kWatcherPath = "/StatusNotifierWatcher";
constexpr const char* kWatcherInterface = "org.kde.StatusNotifierWatcher";
// A watcher that does not answer at start-up must not hold the clock up long.
constexpr int kStartupProbeMs = 500;
// A watcher that drops the item gets it again after 0.2, 0.4 ... 3.2 s; one
// that keeps it this long has taken it for good.
constexpr int kMaxRetries = 5;
constexpr guint kFirstRetryMs = 200;
constexpr guint kHeldMs = 5000;

constexpr const char* kIntrospection = R"xml(<node>
  <interface name="org.kde.StatusNotifierItem">
    <property name="Category" type="s" access="read"/>
    <property name="Id" type="s" access="read"/>
    <property name="Title" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="WindowId" type="i" access="read"/>
    <property name="IconName" type="s" access="read"/>
    <property name="IconPixmap" type="a(iiay)" access="read"/>
    <property name="OverlayIconName" type="s" access="read"/>
    <property name="AttentionIconName" type="s" access="read"/>
    <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
    <property name="ItemIsMenu" type="b" access="read"/>
    <property name="Menu" type="o" access="read"/>
    <property name="IconThemePath" type="s" access="read"/>
    <method name="ContextMenu">
      <arg name="x" type="i" direction="in"/>
      <arg name="y" type="i" direction="in"/>
    </method>
    <method name="Activate">
      <arg name="x" type="i" direction="in"/>
      <arg name="y" type="i" direction="in"/>
    </method>
    <method name="SecondaryActivate">
      <arg name="x" type="i" direction="in"/>
      <arg name="y" type="i" direction="in"/>
    </method>
    <method name="ProvideXdgActivationToken">
      <arg name="token" type="s" direction="in"/>
    </method>
    <method name="Scroll">
      <arg name="delta" type="i" direction="in"/>
      <arg name="orientation" type="s" direction="in"/>
    </method>
    <signal name="NewTitle"/>
    <signal name="NewIcon"/>
    <signal name="NewAttentionIcon"/>
    <signal name="NewOverlayIcon"/>
    <signal name="NewToolTip"/>
    <signal name="NewStatus">
      <arg name="status" type="s"/>
    </signal>
  </interface>
</node>)xml";

bool Cancelled(const GError* error) {
  return error != nullptr && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
}

SignalSubscription SubscribeToWatcher(GDBusConnection* connection, const char* interface,
                                      const char* member, const char* arg0,
                                      GDBusSignalCallback callback, gpointer self) {
  return SignalSubscription(
      connection,
      g_dbus_connection_signal_subscribe(connection, kWatcherName, interface, member, kWatcherPath,
                                         arg0, G_DBUS_SIGNAL_FLAGS_NONE, callback, self, nullptr));
}

}  // namespace

// The hint's lines are padded with spaces for the tooltips of Windows; a
// title shows on a line of its own, where they would only shift it.
SniToolTip ToolTipFromHint(std::string_view hint) {
  const size_t line_end = std::min(hint.find('\n'), hint.size());
  std::string_view title = hint.substr(0, line_end);
  const size_t first = title.find_first_not_of(' ');
  title = first == std::string_view::npos ? std::string_view() : title.substr(first);
  title = title.substr(0, title.find_last_not_of(' ') + 1);
  const std::string_view text = line_end < hint.size() ? hint.substr(line_end + 1) : "";
  return {std::string(title), std::string(text)};
}

bool NamesSniItem(std::string_view service, std::string_view bus_name,
                  std::string_view unique_name) {
  const size_t name_end = std::min(service.find_first_of("/@"), service.size());
  const std::string_view name = service.substr(0, name_end);
  std::string_view path = service.substr(name_end);
  if (!path.empty() && path.front() == '@') path.remove_prefix(1);
  return !name.empty() && (name == bus_name || name == unique_name) &&
         (path.empty() || path == kItemPath);
}

SniTrayIcon::SniTrayIcon(std::vector<SniPixmap> pixmaps, GtkPopupMenu& menu, SniTrayEvents events)
    : events_(std::move(events)),
      menu_(menu),
      pixmaps_(AdoptVariant(PixmapsVariant(pixmaps))),
      bus_name_("org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-1") {
  if (!SessionBusKnown() || !Connect()) return;
  Export();
  if (!item_object_) return;
  ProbeWatcher();
  host_reported_ = HostThere();
  watcher_signals_ = SubscribeToWatcher(connection_.Get(), kWatcherInterface, nullptr, nullptr,
                                        OnWatcherSignal, this);
  watcher_properties_ =
      SubscribeToWatcher(connection_.Get(), "org.freedesktop.DBus.Properties", "PropertiesChanged",
                         kWatcherInterface, OnWatcherPropertiesChanged, this);
  name_owner_ = NameOwnerId(g_bus_own_name_on_connection(
      connection_.Get(), bus_name_.c_str(), G_BUS_NAME_OWNER_FLAGS_DO_NOT_QUEUE, OnNameAcquired,
      OnNameLost, this, nullptr));
  watcher_watch_ = NameWatchId(
      g_bus_watch_name_on_connection(connection_.Get(), kWatcherName, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                     OnWatcherAppeared, OnWatcherVanished, this, nullptr));
  ArmHintRefresh();
}

SniTrayIcon::~SniTrayIcon() {
  if (cancellable_) g_cancellable_cancel(cancellable_.Get());
}

bool SniTrayIcon::Connect() {
  GError* raw = nullptr;
  connection_ =
      GObjectPtr<GDBusConnection>::Adopt(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &raw));
  const ErrorPtr error(raw);
  if (!connection_) {
    std::fprintf(stderr, "velmorant: no session bus for the tray icon: %s\n", error->message);
    return false;
  }
  // The program ends through its own window, not when the bus goes.
  g_dbus_connection_set_exit_on_close(connection_.Get(), FALSE);
  cancellable_ = GObjectPtr<GCancellable>::Adopt(g_cancellable_new());
  return true;
}

void SniTrayIcon::Export() {
  GError* raw = nullptr;
  const NodeInfoPtr info(g_dbus_node_info_new_for_xml(kIntrospection, &raw));
  ErrorPtr error(raw);
  if (!info) {
    std::fprintf(stderr, "velmorant: the tray item's interface: %s\n", error->message);
    return;
  }
  static const GDBusInterfaceVTable vtable{
      [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
         GVariant* parameters, GDBusMethodInvocation* invocation,
         gpointer self) { static_cast<SniTrayIcon*>(self)->Call(method, parameters, invocation); },
      [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* property,
         GError**, gpointer self) -> GVariant* {
        return static_cast<SniTrayIcon*>(self)->Property(property);
      },
      nullptr,
      {}};
  const guint id = g_dbus_connection_register_object(
      connection_.Get(), kItemPath, g_dbus_node_info_lookup_interface(info.get(), kItemInterface),
      &vtable, this, nullptr, &raw);
  error.reset(raw);
  if (id == 0) {
    std::fprintf(stderr, "velmorant: could not export the tray item: %s\n", error->message);
    return;
  }
  item_object_ = ExportedObject(connection_.Get(), id);
  dbus_menu_ = std::make_unique<SniDbusMenu>(
      connection_.Get(), kMenuPath, menu_,
      [this](MenuItem item) {
        events_.menu_command(item);
        RefreshHint();
      },
      [this] { RefreshHint(); });
}

// Whether a host is there decides, before the main loop runs, whether a clock
// saved hidden may start hidden; the watch that follows keeps it true.
void SniTrayIcon::ProbeWatcher() {
  GError* raw = nullptr;
  const VariantPtr owner(g_dbus_connection_call_sync(
      connection_.Get(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
      "GetNameOwner", g_variant_new("(s)", kWatcherName), G_VARIANT_TYPE("(s)"),
      G_DBUS_CALL_FLAGS_NONE, kStartupProbeMs, nullptr, &raw));
  ErrorPtr error(raw);
  if (!owner) {
    // No watcher is the usual answer on an X11 desktop; the watch finds a later one.
    if (!g_error_matches(error.get(), G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER)) {
      std::fprintf(stderr, "velmorant: could not ask the bus for a tray watcher: %s\n",
                   error->message);
    }
    return;
  }
  const gchar* unique_name = nullptr;
  g_variant_get(owner.get(), "(&s)", &unique_name);
  watcher_owner_ = unique_name;
  watcher_present_ = true;
  const VariantPtr host(g_dbus_connection_call_sync(
      connection_.Get(), kWatcherName, kWatcherPath, "org.freedesktop.DBus.Properties", "Get",
      g_variant_new("(ss)", kWatcherInterface, "IsStatusNotifierHostRegistered"),
      G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE, kStartupProbeMs, nullptr, &raw));
  error.reset(raw);
  if (!host) {
    std::fprintf(stderr, "velmorant: the tray watcher does not say if a host is there: %s\n",
                 error->message);
    return;
  }
  GVariant* value = nullptr;
  g_variant_get(host.get(), "(v)", &value);
  const VariantPtr held(value);
  host_registered_ =
      g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN) && g_variant_get_boolean(value);
}

bool SniTrayIcon::HostThere() const {
  return watcher_present_ && host_registered_ && !registration_failed_ && !dropped_;
}

void SniTrayIcon::OnNameAcquired(GDBusConnection*, const gchar*, gpointer data) {
  auto* self = static_cast<SniTrayIcon*>(data);
  self->name_owned_ = true;
  self->Register();
}

void SniTrayIcon::OnNameLost(GDBusConnection* connection, const gchar* name, gpointer data) {
  auto* self = static_cast<SniTrayIcon*>(data);
  if (connection == nullptr) {
    std::fprintf(stderr, "velmorant: lost the session bus: the tray item is gone\n");
  } else {
    std::fprintf(stderr, "velmorant: the bus name %s is taken: no tray item\n", name);
  }
  self->name_owned_ = false;
  self->registered_with_.clear();
  self->registration_failed_ = true;
  self->HostMaybeChanged();
}

void SniTrayIcon::OnWatcherAppeared(GDBusConnection*, const gchar*, const gchar* owner,
                                    gpointer data) {
  auto* self = static_cast<SniTrayIcon*>(data);
  self->watcher_present_ = true;
  self->watcher_owner_ = owner;
  self->Register();
}

void SniTrayIcon::OnWatcherVanished(GDBusConnection*, const gchar*, gpointer data) {
  auto* self = static_cast<SniTrayIcon*>(data);
  self->watcher_present_ = false;
  self->watcher_owner_.clear();
  self->registered_with_.clear();
  self->host_registered_ = false;
  // The next watcher starts afresh.
  self->dropped_ = false;
  self->gave_up_ = false;
  self->listed_ = false;
  self->retries_ = 0;
  self->retry_.Reset();
  self->held_.Reset();
  self->HostMaybeChanged();
}

// Once for each watcher that comes, as soon as the name is ours, and again
// when it drops the item. One registration is out at a time: its answer
// registers again if things changed meanwhile.
void SniTrayIcon::Register() {
  if (!name_owned_ || !watcher_present_ || registering_ || retry_ || gave_up_ ||
      registered_with_ == watcher_owner_) {
    return;
  }
  registered_with_ = watcher_owner_;
  registering_ = true;
  listed_ = false;
  // By the item's path, which the watcher takes with this connection's own
  // name: given the well-known name, GNOME's extension also watches that
  // name, and when the watch's first answer comes after the item's
  // properties it forgets them and drops the item.
  g_dbus_connection_call(connection_.Get(), kWatcherName, kWatcherPath, kWatcherInterface,
                         "RegisterStatusNotifierItem", g_variant_new("(s)", kItemPath),
                         nullptr, G_DBUS_CALL_FLAGS_NONE, -1, cancellable_.Get(), OnRegistered,
                         this);
}

void SniTrayIcon::OnRegistered(GObject* connection, GAsyncResult* result, gpointer data) {
  GError* raw = nullptr;
  const VariantPtr reply(
      g_dbus_connection_call_finish(G_DBUS_CONNECTION(connection), result, &raw));
  const ErrorPtr error(raw);
  if (Cancelled(error.get())) return;  // the item is gone
  auto* self = static_cast<SniTrayIcon*>(data);
  self->registering_ = false;
  // The watcher went, came anew or dropped the item while we waited: the
  // answer speaks of a registration that no longer stands.
  if (self->registered_with_.empty() || self->registered_with_ != self->watcher_owner_) {
    self->Register();
    return;
  }
  if (!reply) {
    std::fprintf(stderr, "velmorant: the tray watcher refused the item: %s\n", error->message);
    self->registration_failed_ = true;
    self->HostMaybeChanged();
    return;
  }
  self->registration_failed_ = false;
  self->dropped_ = false;
  if (self->retries_ > 0) {
    self->held_ = SourceId(g_timeout_add(
        kHeldMs,
        [](gpointer held) {
          auto* icon = static_cast<SniTrayIcon*>(held);
          icon->held_.Forget();
          icon->retries_ = 0;
          return G_SOURCE_REMOVE;
        },
        self));
  }
  self->ReadHost();
  self->RefreshHint();
}

bool SniTrayIcon::Ours(std::string_view service) const {
  const char* unique_name = g_dbus_connection_get_unique_name(connection_.Get());
  return NamesSniItem(service, bus_name_, unique_name != nullptr ? unique_name : "");
}

// The watcher let our item go: it shows it no more, though it answered the
// registration. GNOME's extension does so when it fails to read the item
// just after taking it, and shows it when registered again.
void SniTrayIcon::ItemLeft() {
  if (registered_with_.empty()) return;  // not registered, or already seen
  registered_with_.clear();
  listed_ = false;
  dropped_ = true;
  held_.Reset();
  HostMaybeChanged();
  if (retries_ == kMaxRetries) {
    gave_up_ = true;
    std::fprintf(stderr,
                 "velmorant: the tray watcher dropped the icon %d times in a row: no tray icon "
                 "until it restarts\n",
                 kMaxRetries + 1);
    return;
  }
  retry_ = SourceId(g_timeout_add(
      kFirstRetryMs << retries_++,
      [](gpointer data) {
        auto* self = static_cast<SniTrayIcon*>(data);
        self->retry_.Forget();
        self->Register();
        return G_SOURCE_REMOVE;
      },
      this));
}

// A watcher that only lists its items tells of a dropped one by leaving it
// out: the item counts as gone once a list named it and a later one does not.
void SniTrayIcon::ListedItems(GVariant* items) {
  GVariantIter iter;
  g_variant_iter_init(&iter, items);
  const gchar* service = nullptr;
  bool named = false;
  while (g_variant_iter_next(&iter, "&s", &service)) named = named || Ours(service);
  if (named) {
    listed_ = !registered_with_.empty();
  } else if (listed_) {
    ItemLeft();
  }
}

void SniTrayIcon::ReadHost() {
  g_dbus_connection_call(
      connection_.Get(), kWatcherName, kWatcherPath, "org.freedesktop.DBus.Properties", "Get",
      g_variant_new("(ss)", kWatcherInterface, "IsStatusNotifierHostRegistered"),
      G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE, -1, cancellable_.Get(), OnHostRead, this);
}

void SniTrayIcon::OnHostRead(GObject* connection, GAsyncResult* result, gpointer data) {
  GError* raw = nullptr;
  const VariantPtr reply(
      g_dbus_connection_call_finish(G_DBUS_CONNECTION(connection), result, &raw));
  const ErrorPtr error(raw);
  if (Cancelled(error.get())) return;
  auto* self = static_cast<SniTrayIcon*>(data);
  bool host = false;
  if (reply) {
    GVariant* value = nullptr;
    g_variant_get(reply.get(), "(v)", &value);
    const VariantPtr held(value);
    host = g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN) && g_variant_get_boolean(value);
  } else {
    std::fprintf(stderr, "velmorant: the tray watcher does not say if a host is there: %s\n",
                 error->message);
  }
  self->host_registered_ = host;
  self->HostMaybeChanged();
}

void SniTrayIcon::OnWatcherSignal(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                  const gchar* signal, GVariant* parameters, gpointer data) {
  auto* self = static_cast<SniTrayIcon*>(data);
  const std::string name = signal;
  if (name == "StatusNotifierHostRegistered" || name == "StatusNotifierHostUnregistered") {
    self->ReadHost();
    return;
  }
  if (name != "StatusNotifierItemUnregistered" ||
      !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(s)"))) {
    return;
  }
  const gchar* service = nullptr;
  g_variant_get(parameters, "(&s)", &service);
  if (self->Ours(service)) self->ItemLeft();
}

void SniTrayIcon::OnWatcherPropertiesChanged(GDBusConnection*, const gchar*, const gchar*,
                                             const gchar*, const gchar*, GVariant* parameters,
                                             gpointer data) {
  if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(sa{sv}as)"))) return;
  GVariant* changed = nullptr;
  g_variant_get(parameters, "(&s@a{sv}as)", nullptr, &changed, nullptr);
  const VariantPtr changed_held(changed);
  const VariantPtr items(
      g_variant_lookup_value(changed, "RegisteredStatusNotifierItems", G_VARIANT_TYPE("as")));
  if (items) static_cast<SniTrayIcon*>(data)->ListedItems(items.get());
}

void SniTrayIcon::HostMaybeChanged() {
  const bool there = HostThere();
  ArmHintRefresh();
  if (there == host_reported_) return;
  host_reported_ = there;
  if (there) RefreshHint();
  events_.host_changed();
}

// Once a minute, just after the minute turns: the hint shows no seconds.
void SniTrayIcon::ArmHintRefresh() {
  if (!HostThere()) {
    hint_refresh_.Reset();
    return;
  }
  if (hint_refresh_) return;
  constexpr gint64 kMinuteUs = 60 * G_USEC_PER_SEC;
  const gint64 into_minute = g_get_real_time() % kMinuteUs;
  const auto wait_ms = static_cast<guint>((kMinuteUs - into_minute) / 1000 + 200);
  hint_refresh_ = SourceId(g_timeout_add(
      wait_ms,
      [](gpointer data) {
        auto* self = static_cast<SniTrayIcon*>(data);
        self->hint_refresh_.Forget();
        self->RefreshHint();
        self->ArmHintRefresh();
        return G_SOURCE_REMOVE;
      },
      this));
}

void SniTrayIcon::RefreshHint() {
  if (HostThere()) events_.hover();
}

void SniTrayIcon::SetHint(std::u16string_view hint) {
  // A press clears the hint, as a click hides a tooltip; hosts hide theirs
  // on a click by themselves, and the next refresh would bring it back.
  if (hint.empty()) return;
  SniToolTip tooltip = ToolTipFromHint(GtkText(hint));
  if (tooltip.title == tooltip_.title && tooltip.text == tooltip_.text) return;
  tooltip_ = std::move(tooltip);
  Emit("NewToolTip", nullptr);
}

void SniTrayIcon::SetVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  Emit("NewStatus", g_variant_new("(s)", visible_ ? "Active" : "Passive"));
}

void SniTrayIcon::Emit(const char* signal, GVariant* parameters) {
  if (!item_object_) {
    if (parameters != nullptr) g_variant_unref(g_variant_ref_sink(parameters));
    return;
  }
  GError* raw = nullptr;
  if (!g_dbus_connection_emit_signal(connection_.Get(), nullptr, kItemPath, kItemInterface, signal,
                                     parameters, &raw)) {
    const ErrorPtr error(raw);
    std::fprintf(stderr, "velmorant: could not tell the tray %s: %s\n", signal, error->message);
  }
}

GVariant* SniTrayIcon::Property(const std::string& name) const {
  if (name == "Category") return g_variant_new_string("ApplicationStatus");
  if (name == "Id") return g_variant_new_string("velmorant");
  if (name == "Title") return g_variant_new_string("Velmorant");
  if (name == "Status") return g_variant_new_string(visible_ ? "Active" : "Passive");
  if (name == "WindowId") return g_variant_new_int32(0);
  // Without pixmaps (no icon files) the host looks the name up in its theme.
  if (name == "IconName") {
    return g_variant_new_string(g_variant_n_children(pixmaps_.get()) == 0 ? "velmorant" : "");
  }
  if (name == "IconPixmap") return g_variant_ref(pixmaps_.get());
  if (name == "OverlayIconName" || name == "AttentionIconName" || name == "IconThemePath") {
    return g_variant_new_string("");
  }
  if (name == "ToolTip") {
    return g_variant_new("(s@a(iiay)ss)", "", pixmaps_.get(), tooltip_.title.c_str(),
                         tooltip_.text.c_str());
  }
  if (name == "ItemIsMenu") return g_variant_new_boolean(FALSE);
  if (name == "Menu") return g_variant_new_object_path(kMenuPath);
  return nullptr;
}

void SniTrayIcon::Call(const std::string& method, GVariant* parameters,
                       GDBusMethodInvocation* invocation) {
  if (method == "Scroll") return g_dbus_method_invocation_return_value(invocation, nullptr);
  if (method == "ProvideXdgActivationToken") {
    const gchar* token = nullptr;
    g_variant_get(parameters, "(&s)", &token);
    activation_token_ = token;
    return g_dbus_method_invocation_return_value(invocation, nullptr);
  }
  const ActivationTokenForClick token(std::exchange(activation_token_, {}));
  gint32 x = 0;
  gint32 y = 0;
  g_variant_get(parameters, "(ii)", &x, &y);
  // The host has its answer before the click runs: a menu opened by it runs
  // until it closes.
  g_dbus_method_invocation_return_value(invocation, nullptr);
  // A right click is a press too, which brings an open dialog forward.
  events_.press();
  if (method == "ContextMenu") {
    events_.release(MouseButton::Right, x, y);
    return;
  }
  events_.release(MouseButton::Left, x, y);
  RefreshHint();
}

}  // namespace velmorant
