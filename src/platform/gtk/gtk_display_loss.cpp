#include "platform/gtk/gtk_display_loss.h"

#include <X11/Xlib.h>
#include <gdk/gdkwayland.h>
#include <gdk/gdkx.h>
#include <glib-unix.h>
#include <wayland-client.h>

#include <cstdlib>
#include <utility>

namespace velmorant {
namespace {

std::function<void()>& SaveHook() {
  static std::function<void()> save;
  return save;
}

int OnDisplayLost(Display*) { DisplayLost(); }

// Ahead of GDK's own source on the same connection: a source of higher
// priority that is ready keeps the main loop from checking GDK's, which
// would end the program on the broken connection first.
gboolean OnConnectionBroken(gint, GIOCondition, gpointer) { DisplayLost(); }

guint& WaylandWatch() {
  static guint source = 0;
  return source;
}

}  // namespace

void DisplayLost() {
  if (auto& save = SaveHook()) {
    auto run = std::move(save);
    save = nullptr;  // once, even if saving ends in another I/O error
    run();
  }
  std::_Exit(0);
}

void SaveBeforeDisplayLoss(std::function<void()> save) {
  SaveHook() = std::move(save);
  GdkDisplay* display = gdk_display_get_default();
  if (display != nullptr && GDK_IS_WAYLAND_DISPLAY(display)) {
    guint& source = WaylandWatch();
    if (source != 0) g_source_remove(std::exchange(source, 0));
    if (SaveHook()) {
      const int fd = wl_display_get_fd(gdk_wayland_display_get_wl_display(display));
      source = g_unix_fd_add_full(G_PRIORITY_HIGH, fd,
                                  static_cast<GIOCondition>(G_IO_HUP | G_IO_ERR),
                                  OnConnectionBroken, nullptr, nullptr);
    }
    return;
  }
  XSetIOErrorHandler(OnDisplayLost);
}

}  // namespace velmorant
