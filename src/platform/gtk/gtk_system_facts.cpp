#include "platform/gtk/gtk_system_facts.h"

#include <gtk/gtk.h>

#include <cmath>

#include "common/utf8.h"
#include "platform/posix/executable_path.h"

namespace velmorant {

bool GtkSystemFacts::IsCompositionEnabled() {
  return gdk_screen_is_composited(gdk_screen_get_default());
}

ScreenSize GtkSystemFacts::PrimaryScreen() {
  GdkDisplay* display = gdk_display_get_default();
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  if (monitor == nullptr) monitor = gdk_display_get_monitor(display, 0);
  if (monitor == nullptr) return {1024, 768};
  GdkRectangle area{};
  gdk_monitor_get_geometry(monitor, &area);
  return {area.width, area.height};
}

int32_t GtkSystemFacts::PixelsPerInch() {
  const double resolution = gdk_screen_get_resolution(gdk_screen_get_default());
  return resolution > 0 ? static_cast<int32_t>(std::lround(resolution)) : 96;
}

std::u16string GtkSystemFacts::ProgramPath() { return ToUtf16(ExecutablePath()); }

}  // namespace velmorant
