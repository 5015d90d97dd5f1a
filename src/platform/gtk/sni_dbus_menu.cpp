/*
 * Serves a popup menu to the desktop's tray over D-Bus and passes clicks on it back to the
 * program. The constructor exports the object; from then on GDBus enters through OnMethodCall or
 * OnGetProperty, and Call takes a snapshot of the rows, which the functions of sni_menu_layout
 * turn into the reply. Changes go the other way: MenuChanged queues an idle callback that sends
 * the property changes, then a new layout revision, then runs `changed_`. `told_`, `revision_` and
 * `right_to_left_` hold the state that the next signals are measured against.
 */
#include "platform/gtk/sni_dbus_menu.h"

#include <cstdio>
#include <utility>
#include <vector>

#include "platform/gtk/sni_menu_layout.h"

namespace velmorant {
namespace {

// Must equal the interface name in the XML below: the constructor looks the interface up by it,
// and the signals are sent under it.
constexpr const char* kInterface = "com.canonical.dbusmenu";

// GDBus checks incoming calls against this description and refuses wrong argument types before
// OnMethodCall runs. The format strings in Call rely on that, so an argument type changed here
// must change there too.
constexpr const char* kIntrospection = R"xml(<node>
  <interface name="com.canonical.dbusmenu">
    <method name="GetLayout">
      <arg type="i" name="parentId" direction="in"/>
      <arg type="i" name="recursionDepth" direction="in"/>
      <arg type="as" name="propertyNames" direction="in"/>
      <arg type="u" name="revision" direction="out"/>
      <arg type="(ia{sv}av)" name="layout" direction="out"/>
    </method>
    <method name="GetGroupProperties">
      <arg type="ai" name="ids" direction="in"/>
      <arg type="as" name="propertyNames" direction="in"/>
      <arg type="a(ia{sv})" name="properties" direction="out"/>
    </method>
    <method name="GetProperty">
      <arg type="i" name="id" direction="in"/>
      <arg type="s" name="name" direction="in"/>
      <arg type="v" name="value" direction="out"/>
    </method>
    <method name="Event">
      <arg type="i" name="id" direction="in"/>
      <arg type="s" name="eventId" direction="in"/>
      <arg type="v" name="data" direction="in"/>
      <arg type="u" name="timestamp" direction="in"/>
    </method>
    <method name="EventGroup">
      <arg type="a(isvu)" name="events" direction="in"/>
      <arg type="ai" name="idErrors" direction="out"/>
    </method>
    <method name="AboutToShow">
      <arg type="i" name="id" direction="in"/>
      <arg type="b" name="needUpdate" direction="out"/>
    </method>
    <method name="AboutToShowGroup">
      <arg type="ai" name="ids" direction="in"/>
      <arg type="ai" name="updatesNeeded" direction="out"/>
      <arg type="ai" name="idErrors" direction="out"/>
    </method>
    <signal name="ItemsPropertiesUpdated">
      <arg type="a(ia{sv})" name="updatedProps"/>
      <arg type="a(ias)" name="removedProps"/>
    </signal>
    <signal name="LayoutUpdated">
      <arg type="u" name="revision"/>
      <arg type="i" name="parent"/>
    </signal>
    <signal name="ItemActivationRequested">
      <arg type="i" name="id"/>
      <arg type="u" name="timestamp"/>
    </signal>
    <property name="Version" type="u" access="read"/>
    <property name="TextDirection" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="IconThemePath" type="as" access="read"/>
  </interface>
</node>)xml";

PropertyNames StringList(GVariant* strings) {
  PropertyNames names;
  // The iterator takes no reference to `strings`, so the caller must hold the array until this
  // returns.
  GVariantIter iter;
  g_variant_iter_init(&iter, strings);
  const gchar* name = nullptr;
  while (g_variant_iter_next(&iter, "&s", &name)) names.emplace_back(name);
  return names;
}

std::vector<int32_t> IntList(GVariant* ints) {
  std::vector<int32_t> ids;
  GVariantIter iter;
  g_variant_iter_init(&iter, ints);
  gint32 id = 0;
  while (g_variant_iter_next(&iter, "i", &id)) ids.push_back(id);
  return ids;
}

// An empty vector may have a null data pointer, which GLib accepts with a count of 0. The array is
// floating, for g_variant_new to take over through `@ai`.
GVariant* IdArray(const std::vector<int32_t>& ids) {
  return g_variant_new_fixed_array(G_VARIANT_TYPE_INT32, ids.data(), ids.size(), sizeof(int32_t));
}

// Answering uses up the invocation, so a caller must return straight after this.
void ReturnUnknownId(GDBusMethodInvocation* invocation, int32_t id) {
  g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS,
                                        "no menu item has id %d", id);
}

}  // namespace

// A failure leaves `object_` empty: Exported() is then false, and neither the constructor nor the
// destructor touches the menu's changed handler.
SniDbusMenu::SniDbusMenu(GDBusConnection* connection, const char* path, GtkPopupMenu& menu,
                         std::function<void(MenuItem)> chosen, std::function<void()> changed)
    : connection_(connection),
      path_(path),
      menu_(menu),
      chosen_(std::move(chosen)),
      changed_(std::move(changed)) {
  // `raw` is the out-parameter and `error` its owner, so an early return frees the message once it
  // is printed.
  ErrorPtr error;
  GError* raw = nullptr;
  const NodeInfoPtr info(g_dbus_node_info_new_for_xml(kIntrospection, &raw));
  error.reset(raw);
  if (!info) {
    std::fprintf(stderr, "velmorant: the tray menu's interface: %s\n", error->message);
    return;
  }
  // The null entry is the setter: the interface has only read-only properties.
  static const GDBusInterfaceVTable vtable{OnMethodCall, OnGetProperty, nullptr, {}};
  // `this` is the data that both callbacks cast back. The registration holds its own reference to
  // the interface description, so `info` can go when the constructor ends.
  const guint id = g_dbus_connection_register_object(
      connection_, path_.c_str(), g_dbus_node_info_lookup_interface(info.get(), kInterface),
      &vtable, this, nullptr, &raw);
  error.reset(raw);
  if (id == 0) {
    std::fprintf(stderr, "velmorant: could not export the tray menu: %s\n", error->message);
    return;
  }
  object_ = ExportedObject(connection_, id);
  // Sets the baseline before the handler is in place, so that the first change is compared with
  // the rows as they stood at export.
  right_to_left_ = menu_.RightToLeft();
  told_ = menu_.Rows();
  menu_.SetChangedHandler([this] { MenuChanged(); });
}

SniDbusMenu::~SniDbusMenu() {
  // The handler captures `this`, so it must not outlast us. The members then go in reverse order:
  // `object_` ends the export first, then `pending_update_` removes an idle callback that is still
  // waiting.
  if (object_) menu_.SetChangedHandler(nullptr);
}

const char* SniDbusMenu::TextDirection() const {
  return menu_.RightToLeft() ? "rtl" : "ltr";
}

// Returns a floating value that GDBus takes over, or null with `error` set, which GDBus sends back
// to the caller.
GVariant* SniDbusMenu::OnGetProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                     const gchar* property, GError** error, gpointer data) {
  auto* self = static_cast<SniDbusMenu*>(data);
  const std::string name = property;
  if (name == "Version") return g_variant_new_uint32(3);
  if (name == "TextDirection") return g_variant_new_string(self->TextDirection());
  if (name == "Status") return g_variant_new_string("normal");
  if (name == "IconThemePath") return g_variant_new_strv(nullptr, 0);
  g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "no property %s", property);
  return nullptr;
}

void SniDbusMenu::OnMethodCall(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                               const gchar* method, GVariant* parameters,
                               GDBusMethodInvocation* invocation, gpointer data) {
  static_cast<SniDbusMenu*>(data)->Call(method, parameters, invocation);
}

// Each branch answers the invocation exactly once, with a value or an error, and then returns. A
// new branch must do the same, or the host waits in vain for its reply.
void SniDbusMenu::Call(const std::string& method, GVariant* parameters,
                       GDBusMethodInvocation* invocation) {
  // One snapshot serves the whole reply, so the ids that are checked and the properties that are
  // sent come from the same rows.
  const std::vector<MenuRow> rows = menu_.Rows();
  if (method == "GetLayout") {
    gint32 parent = 0;
    gint32 depth = -1;
    GVariant* names = nullptr;
    // `@as` hands out a new reference, which `names_held` gives back on both ways out.
    g_variant_get(parameters, "(ii@as)", &parent, &depth, &names);
    const VariantPtr names_held(names);
    // A depth of 0 gives the parent alone, 1 adds its children without theirs, and a negative
    // depth goes all the way down. The node is floating; the `@` in the reply's format takes it
    // over.
    GVariant* node = MenuLayoutNode(rows, parent, depth, StringList(names));
    if (node == nullptr) return ReturnUnknownId(invocation, parent);
    return g_dbus_method_invocation_return_value(invocation,
                                                 g_variant_new("(u@(ia{sv}av))", revision_, node));
  }
  if (method == "GetGroupProperties") {
    GVariant* ids = nullptr;
    GVariant* names = nullptr;
    g_variant_get(parameters, "(@ai@as)", &ids, &names);
    const VariantPtr ids_held(ids), names_held(names);
    std::vector<int32_t> wanted_ids = IntList(ids);
    // No ids means the whole menu, the root with id 0 included.
    if (wanted_ids.empty()) wanted_ids = MenuIds(rows);
    const PropertyNames wanted = StringList(names);
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE("a(ia{sv})"));
    for (const int32_t id : wanted_ids) {
      // An unknown id is left out of the reply and does not fail the call for the others.
      if (GVariant* properties = MenuItemProperties(rows, id, wanted)) {
        g_variant_builder_add(&builder, "(i@a{sv})", id, properties);
      }
    }
    return g_dbus_method_invocation_return_value(invocation,
                                                 g_variant_new("(a(ia{sv}))", &builder));
  }
  if (method == "GetProperty") {
    gint32 id = 0;
    const gchar* name = nullptr;
    g_variant_get(parameters, "(i&s)", &id, &name);
    // The dictionary is floating and no container takes it here, so AdoptVariant has to own it.
    // Asking for `name` alone leaves it with one entry or none.
    const VariantPtr properties(AdoptVariant(MenuItemProperties(rows, id, {name})));
    if (!properties) return ReturnUnknownId(invocation, id);
    GVariant* value = g_variant_lookup_value(properties.get(), name, nullptr);
    // The item exists but lacks the property, as when a host asks for the `label` of a separator.
    if (value == nullptr) {
      return g_dbus_method_invocation_return_error(
          invocation, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS, "item %d has no %s", id, name);
    }
    // The lookup returned a reference of our own. The temporary gives it back at the end of the
    // statement, after `(v)` has taken another.
    return g_dbus_method_invocation_return_value(invocation,
                                                 g_variant_new("(v)", VariantPtr(value).get()));
  }
  if (method == "Event") {
    gint32 id = 0;
    const gchar* event = nullptr;
    g_variant_get(parameters, "(i&svu)", &id, &event, nullptr, nullptr);
    // The host waits for the answer, not for what the choice does (a dialog).
    const bool known = MenuChoiceOf(rows, id).known;
    if (!known) return ReturnUnknownId(invocation, id);
    // `event` points into the parameters, which the invocation keeps alive. The answer below lets
    // the invocation go, so the text is copied first.
    const std::string event_id = event;
    g_dbus_method_invocation_return_value(invocation, nullptr);
    Event(id, event_id.c_str());
    return;
  }
  if (method == "EventGroup") {
    GVariantIter* events = nullptr;
    g_variant_get(parameters, "(a(isvu))", &events);
    // Events are sorted into known and unknown before the answer, because the reply carries the
    // unknown ids while the choices run after it.
    std::vector<std::pair<int32_t, std::string>> known;
    std::vector<int32_t> errors;
    gint32 id = 0;
    const gchar* event = nullptr;
    while (g_variant_iter_next(events, "(i&svu)", &id, &event, nullptr, nullptr)) {
      if (MenuChoiceOf(rows, id).known) {
        known.emplace_back(id, event);
      } else {
        errors.push_back(id);
      }
    }
    g_variant_iter_free(events);
    // The call fails as a whole only when it names ids and none is known. With ids 3 and 999, of
    // which only 3 exists, the reply is [999] and the event for 3 still runs; an empty group gets
    // an empty array.
    if (known.empty() && !errors.empty()) return ReturnUnknownId(invocation, errors.front());
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(@ai)", IdArray(errors)));
    // Event reads the rows anew each time, so a choice that greys a later item of the group keeps
    // that item from being chosen.
    for (const auto& [known_id, known_event] : known) Event(known_id, known_event.c_str());
    return;
  }
  if (method == "AboutToShow") {
    gint32 id = 0;
    g_variant_get(parameters, "(i)", &id);
    if (!MenuChoiceOf(rows, id).known) return ReturnUnknownId(invocation, id);
    // The rows are always current: the host never needs to fetch again first.
    return g_dbus_method_invocation_return_value(invocation, g_variant_new("(b)", FALSE));
  }
  if (method == "AboutToShowGroup") {
    GVariant* ids = nullptr;
    g_variant_get(parameters, "(@ai)", &ids);
    const VariantPtr ids_held(ids);
    std::vector<int32_t> errors;
    for (const int32_t id : IntList(ids)) {
      if (!MenuChoiceOf(rows, id).known) errors.push_back(id);
    }
    // The first array stays empty because no item needs a new fetch before it is shown. Unknown
    // ids go into the second and do not fail the call, even when no id is known.
    return g_dbus_method_invocation_return_value(
        invocation, g_variant_new("(@ai@ai)", IdArray({}), IdArray(errors)));
  }
  g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD,
                                        "no method %s", method.c_str());
}

void SniDbusMenu::Event(int32_t id, const char* event) {
  // Reads the rows again, since an earlier event of the same group may have changed them after the
  // caller's snapshot.
  const MenuChoice choice = MenuChoiceOf(menu_.Rows(), id);
  // A greyed item cannot be chosen in the GtkMenu either.
  if (choice.choosable && std::string(event) == "clicked") chosen_(choice.item);
}

void SniDbusMenu::MenuChanged() {
  // A waiting update covers later changes too, because the callback reads the rows only when it
  // runs. Three changes before the main loop is idle give one LayoutUpdated, with the last state.
  if (pending_update_) return;
  pending_update_ = SourceId(g_idle_add(
      [](gpointer data) {
        auto* self = static_cast<SniDbusMenu*>(data);
        // G_SOURCE_REMOVE ends the source, so its id is dropped first. A kept id would stop later
        // updates at the test above, and the destructor would try to remove a source that no
        // longer exists.
        self->pending_update_.Forget();
        self->EmitItemsPropertiesUpdated();
        self->EmitLayoutUpdated();
        self->changed_();
        return G_SOURCE_REMOVE;
      },
      this));
}

// GNOME's AppIndicator extension reads only the menu's structure again on
// LayoutUpdated: captions, marks and greyed states reach it through this alone.
void SniDbusMenu::EmitItemsPropertiesUpdated() {
  // Compares the present rows with `told_`, then makes them the new baseline. That happens even
  // when no property differs, since rows may have left the menu, which MenuPropertyChanges does
  // not report.
  std::vector<MenuRow> rows = menu_.Rows();
  GVariant* changes = MenuPropertyChanges(told_, rows);
  told_ = std::move(rows);
  if (changes != nullptr) Emit("ItemsPropertiesUpdated", changes);
}

void SniDbusMenu::EmitLayoutUpdated() {
  // GetLayout answers with the same counter, so it goes up before the signal: the first change
  // announces 2, and a fetch prompted by it returns 2. Parent 0 is the root, so the whole tree
  // counts as changed.
  ++revision_;
  Emit("LayoutUpdated", g_variant_new("(ui)", revision_, 0));
  const bool right_to_left = menu_.RightToLeft();
  // The direction is a property and no part of the layout, so it has its own signal on the
  // standard properties interface, sent only when it has flipped.
  if (right_to_left == right_to_left_) return;
  right_to_left_ = right_to_left;
  GVariantBuilder changed;
  g_variant_builder_init(&changed, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&changed, "{sv}", "TextDirection", g_variant_new_string(TextDirection()));
  // The null for `as` makes an empty list of invalidated properties, as the new value travels in
  // the message itself. The last null means that an error here is not reported.
  g_dbus_connection_emit_signal(
      connection_, nullptr, path_.c_str(), "org.freedesktop.DBus.Properties", "PropertiesChanged",
      g_variant_new("(sa{sv}as)", kInterface, &changed, nullptr), nullptr);
}

void SniDbusMenu::Emit(const char* signal, GVariant* parameters) {
  GError* raw = nullptr;
  // A null destination broadcasts the signal. The call takes over the floating `parameters`, so
  // callers must not free them. A failure is logged and the signal is not sent again.
  if (!g_dbus_connection_emit_signal(connection_, nullptr, path_.c_str(), kInterface, signal,
                                     parameters, &raw)) {
    const ErrorPtr error(raw);
    std::fprintf(stderr, "velmorant: could not tell the tray of the menu's change: %s\n",
                 error->message);
  }
}

}  // namespace velmorant
