#include "platform/gtk/x11_window_state.h"

#include <X11/Xlib.h>
#include <gdk/gdkx.h>

namespace velmorant {
namespace {

void SendToRoot(GdkWindow* gdk_window, const char* message, const long (&data)[5]) {
  GdkDisplay* display = gdk_window_get_display(gdk_window);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = GDK_WINDOW_XID(gdk_window);
  event.xclient.message_type = gdk_x11_get_xatom_by_name_for_display(display, message);
  event.xclient.format = 32;
  for (int i = 0; i < 5; ++i) event.xclient.data.l[i] = data[i];
  XSendEvent(GDK_DISPLAY_XDISPLAY(display),
             GDK_WINDOW_XID(gdk_screen_get_root_window(gdk_window_get_screen(gdk_window))), False,
             SubstructureRedirectMask | SubstructureNotifyMask, &event);
}

// KWin lists every window in Alt+Tab unless it carries KDE's own state;
// skip-taskbar and skip-pager, which GTK sets, do not keep it out. A managed
// window's state is the window manager's to change: once the window is
// mapped, a _NET_WM_STATE message to the root window asks for it (EWMH).
gboolean AskToSkipSwitcher(GtkWidget* window, GdkEvent*, gpointer) {
  GdkWindow* gdk_window = gtk_widget_get_window(window);
  if (gdk_window == nullptr || !GDK_IS_X11_WINDOW(gdk_window)) return FALSE;
  constexpr long kAdd = 1;
  constexpr long kFromApplication = 1;
  const auto skip = static_cast<long>(gdk_x11_get_xatom_by_name_for_display(
      gdk_window_get_display(gdk_window), "_KDE_NET_WM_STATE_SKIP_SWITCHER"));
  SendToRoot(gdk_window, "_NET_WM_STATE", {kAdd, skip, 0, kFromApplication, 0});
  return FALSE;
}

}  // namespace

void KeepOutOfWindowSwitcher(GtkWidget* window) {
  // A window manager forgets a withdrawn window's state: asked at every map.
  g_signal_connect(window, "map-event", G_CALLBACK(AskToSkipSwitcher), nullptr);
}

void ActivateForUser(GtkWindow* window) {
  GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window));
  if (gdk_window == nullptr || !GDK_IS_X11_WINDOW(gdk_window)) return;
  constexpr long kFromPager = 2;
  SendToRoot(gdk_window, "_NET_ACTIVE_WINDOW",
             {kFromPager, static_cast<long>(gdk_x11_get_server_time(gdk_window)), 0, 0, 0});
}

}  // namespace velmorant
