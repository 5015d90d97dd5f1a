#include "platform/gtk/gtk_system_facts.h"

#include <gtk/gtk.h>

#include "common/utf8.h"
#include "platform/posix/executable_path.h"

namespace velmorant {

bool GtkSystemFacts::IsCompositionEnabled() {
  return gdk_screen_is_composited(gdk_screen_get_default());
}

ScreenRect GtkSystemFacts::PrimaryScreen() {
  GdkDisplay* display = gdk_display_get_default();
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  if (monitor == nullptr) monitor = gdk_display_get_monitor(display, 0);
  if (monitor == nullptr) return {0, 0, 1024, 768};
  GdkRectangle area{};
  gdk_monitor_get_geometry(monitor, &area);
  return {area.x, area.y, area.width, area.height};
}

GtkSystemFacts::GtkSystemFacts() { ExecutablePath(); }

std::u16string GtkSystemFacts::ProgramPath() { return ToUtf16(ExecutablePath()); }

}  // namespace velmorant
