#include "platform/gtk/x11_window_state.h"

#include <X11/Xlib.h>
#include <gdk/gdkx.h>

namespace velmorant {
namespace {

// KWin lists every window in Alt+Tab unless it carries KDE's own state;
// skip-taskbar and skip-pager, which GTK sets, do not keep it out. A managed
// window's state is the window manager's to change: it is asked, as the
// window-manager specification has clients do, once the window is mapped.
gboolean AskToSkipSwitcher(GtkWidget* window, GdkEvent*, gpointer) {
  GdkWindow* gdk_window = gtk_widget_get_window(window);
  if (gdk_window == nullptr || !GDK_IS_X11_WINDOW(gdk_window)) return FALSE;
  GdkDisplay* display = gdk_window_get_display(gdk_window);
  Display* xdisplay = GDK_DISPLAY_XDISPLAY(display);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = GDK_WINDOW_XID(gdk_window);
  event.xclient.message_type = gdk_x11_get_xatom_by_name_for_display(display, "_NET_WM_STATE");
  event.xclient.format = 32;
  constexpr long kAdd = 1;
  constexpr long kFromApplication = 1;
  event.xclient.data.l[0] = kAdd;
  event.xclient.data.l[1] = static_cast<long>(
      gdk_x11_get_xatom_by_name_for_display(display, "_KDE_NET_WM_STATE_SKIP_SWITCHER"));
  event.xclient.data.l[3] = kFromApplication;
  XSendEvent(xdisplay, GDK_WINDOW_XID(gdk_screen_get_root_window(gdk_window_get_screen(gdk_window))),
             False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
  return FALSE;
}

}  // namespace

void KeepOutOfWindowSwitcher(GtkWidget* window) {
  // A window manager forgets a withdrawn window's state: asked at every map.
  g_signal_connect(window, "map-event", G_CALLBACK(AskToSkipSwitcher), nullptr);
}

}  // namespace velmorant
