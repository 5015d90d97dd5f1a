#!/usr/bin/python3
"""A StatusNotifierWatcher for the tray test, and a client that reads and
drives the clock's StatusNotifierItem and its dbusmenu as a host would.

  sni_tray_helper.py watcher [--no-host] [--drop N [--quietly]]
                                            owns the watcher name; prints a line
                                            "registered SERVICE" per item; drops
                                            the first N items just after taking
                                            them ("dropped SERVICE"), telling of
                                            it by signal and list, or by list only
  sni_tray_helper.py pixmaps SERVICE        "WxH" per IconPixmap image, then the
                                            alpha of the largest one's corner
                                            and centre and the centre's colour
  sni_tray_helper.py tooltip SERVICE        the title, then the text
  sni_tray_helper.py status SERVICE         the Status property
  sni_tray_helper.py layout SERVICE         one line per menu item, indented
  sni_tray_helper.py direction SERVICE      the menu's TextDirection
  sni_tray_helper.py event SERVICE ID       clicks the menu item ID
  sni_tray_helper.py call SERVICE METHOD    Activate, ContextMenu... at (10, 10)
  sni_tray_helper.py signals SERVICE        prints "listening", then the name of
                                            each signal the item and its menu send;
                                            after ItemsPropertiesUpdated a line
                                            "updated ID PROPS" per item in it
"""
import signal
import sys

from gi.repository import Gio, GLib

WATCHER_XML = """<node><interface name="org.kde.StatusNotifierWatcher">
  <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
  <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
  <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
  <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
  <property name="ProtocolVersion" type="i" access="read"/>
  <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
  <signal name="StatusNotifierItemUnregistered"><arg type="s"/></signal>
  <signal name="StatusNotifierHostRegistered"/>
  <signal name="StatusNotifierHostUnregistered"/>
</interface></node>"""


WATCHER_PATH = "/StatusNotifierWatcher"
WATCHER_INTERFACE = "org.kde.StatusNotifierWatcher"


def watcher(has_host, drops, quietly):
    bus = Gio.bus_get_sync(Gio.BusType.SESSION)
    items = []

    def list_changed():
        bus.emit_signal(None, WATCHER_PATH, "org.freedesktop.DBus.Properties", "PropertiesChanged",
                        GLib.Variant("(sa{sv}as)", (WATCHER_INTERFACE, {
                            "RegisteredStatusNotifierItems": GLib.Variant("as", items)}, [])))

    # As GNOME's AppIndicator extension does when it fails to read an item it
    # took: the signal names the item by its owner's unique name and path.
    def drop(service, sender):
        items.remove(service)
        print("dropped", service, flush=True)
        if not quietly:
            bus.emit_signal(None, WATCHER_PATH, WATCHER_INTERFACE, "StatusNotifierItemUnregistered",
                            GLib.Variant("(s)", (sender + "/StatusNotifierItem",)))
        list_changed()
        return GLib.SOURCE_REMOVE

    def on_call(connection, sender, path, interface, method, params, invocation):
        nonlocal drops
        if method == "RegisterStatusNotifierItem":
            service = params.unpack()[0]
            # A service that is a path means the caller's own unique name.
            if service.startswith("/"):
                service = sender
            items.append(service)
            print("registered", service, flush=True)
            connection.emit_signal(None, path, interface, "StatusNotifierItemRegistered",
                                   GLib.Variant("(s)", (service,)))
            list_changed()
            if drops > 0:
                drops -= 1
                GLib.idle_add(drop, service, sender)
        invocation.return_value(None)

    def on_get(connection, sender, path, interface, name):
        if name == "RegisteredStatusNotifierItems":
            return GLib.Variant("as", items)
        if name == "IsStatusNotifierHostRegistered":
            return GLib.Variant("b", has_host)
        return GLib.Variant("i", 0)

    info = Gio.DBusNodeInfo.new_for_xml(WATCHER_XML).interfaces[0]
    bus.register_object(WATCHER_PATH, info, on_call, on_get, None)
    loop = GLib.MainLoop()

    def on_acquired(*_):
        print("watching", flush=True)

    def on_lost(*_):
        print("watcher name taken", file=sys.stderr, flush=True)
        loop.quit()

    Gio.bus_own_name_on_connection(bus, "org.kde.StatusNotifierWatcher",
                                   Gio.BusNameOwnerFlags.NONE, on_acquired, on_lost)
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGTERM, loop.quit)
    loop.run()


def call(service, path, interface, method, args, reply_type=None):
    bus = Gio.bus_get_sync(Gio.BusType.SESSION)
    reply = bus.call_sync(service, path, interface, method, args,
                          GLib.VariantType(reply_type) if reply_type else None,
                          Gio.DBusCallFlags.NONE, 5000, None)
    return reply.unpack() if reply is not None else None


def prop(service, path, interface, name):
    return call(service, path, "org.freedesktop.DBus.Properties", "Get",
                GLib.Variant("(ss)", (interface, name)), "(v)")[0]


ITEM = ("/StatusNotifierItem", "org.kde.StatusNotifierItem")


def describe(ident, props):
    parts = [str(ident)]
    for key in ("type", "label", "enabled", "visible", "toggle-type", "toggle-state",
                "children-display"):
        if key in props:
            parts.append("%s=%s" % (key, props[key]))
    return " ".join(parts)


def print_layout(node, depth):
    ident, props, children = node
    if depth >= 0:
        print("  " * depth + describe(ident, props))
    for child in children:
        print_layout(child, depth + 1)


def signals(service):
    bus = Gio.bus_get_sync(Gio.BusType.SESSION)
    owner = call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                 "GetNameOwner", GLib.Variant("(s)", (service,)), "(s)")[0]

    def on_signal(connection, sender, path, interface, name, params):
        if sender != owner:
            return
        print(name, flush=True)
        if name == "ItemsPropertiesUpdated":
            updated, removed = params.unpack()
            for ident, props in updated:
                print("updated", describe(ident, props), flush=True)
            for ident, names in removed:
                print("removed", ident, " ".join(names), flush=True)

    bus.signal_subscribe(None, None, None, None, None, Gio.DBusSignalFlags.NONE, on_signal)
    loop = GLib.MainLoop()
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGTERM, loop.quit)
    # A round trip to the bus: the subscription is in place before "listening".
    call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "GetId",
         None, "(s)")
    print("listening", flush=True)
    loop.run()


def main():
    command = sys.argv[1]
    if command == "watcher":
        drops = int(sys.argv[sys.argv.index("--drop") + 1]) if "--drop" in sys.argv else 0
        return watcher("--no-host" not in sys.argv, drops, "--quietly" in sys.argv)
    service = sys.argv[2]
    if command == "signals":
        return signals(service)
    if command == "pixmaps":
        pixmaps = prop(service, *ITEM, "IconPixmap")
        print(" ".join("%dx%d" % (w, h) for w, h, _ in pixmaps))
        w, h, data = max(pixmaps, key=lambda p: p[0])
        data = bytes(data)
        centre = 4 * (h // 2 * w + w // 2)
        print("bytes %d corner-alpha %d centre-alpha %d centre-rgb %02x%02x%02x" %
              (len(data), data[0], data[centre], *data[centre + 1:centre + 4]))
    elif command == "tooltip":
        _, _, title, text = prop(service, *ITEM, "ToolTip")
        print(title)
        print(text)
    elif command == "status":
        print(prop(service, *ITEM, "Status"))
    elif command == "layout":
        menu = prop(service, *ITEM, "Menu")
        revision, layout = call(service, menu, "com.canonical.dbusmenu", "GetLayout",
                                GLib.Variant("(iias)", (0, -1, [])), "(u(ia{sv}av))")
        print_layout(layout, -1)
    elif command == "direction":
        menu = prop(service, *ITEM, "Menu")
        print(prop(service, menu, "com.canonical.dbusmenu", "TextDirection"))
    elif command == "event":
        menu = prop(service, *ITEM, "Menu")
        call(service, menu, "com.canonical.dbusmenu", "Event",
             GLib.Variant("(isvu)", (int(sys.argv[3]), "clicked", GLib.Variant("i", 0), 0)))
    elif command == "call":
        call(service, ITEM[0], ITEM[1], sys.argv[3], GLib.Variant("(ii)", (10, 10)))
    else:
        print("unknown command", command, file=sys.stderr)
        return 2
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except GLib.Error as error:
        print(error.message, file=sys.stderr)
        sys.exit(1)
