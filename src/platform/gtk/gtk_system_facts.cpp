#include "platform/gtk/gtk_system_facts.h"

#include <gtk/gtk.h>

#include <algorithm>

#include "common/utf8.h"
#include "platform/posix/executable_path.h"

namespace velmorant {

bool GtkSystemFacts::IsCompositionEnabled() {
  return gdk_screen_is_composited(gdk_screen_get_default());
}

GdkMonitor* PrimaryMonitor(GdkDisplay* display) {
  if (display == nullptr) return nullptr;
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  if (monitor == nullptr) monitor = gdk_display_get_monitor(display, 0);
  return monitor;
}

namespace {

ScreenRect PrimaryRect(void (*get)(GdkMonitor*, GdkRectangle*)) {
  GdkMonitor* monitor = PrimaryMonitor(gdk_display_get_default());
  if (monitor == nullptr) return {0, 0, 1024, 768};
  // The clock works in device pixels, as a program that is aware of the
  // monitor's scale does on Windows; GDK tells logical ones.
  GdkRectangle area{};
  get(monitor, &area);
  const int scale = std::max(1, gdk_monitor_get_scale_factor(monitor));
  return {area.x * scale, area.y * scale, area.width * scale, area.height * scale};
}

}  // namespace

ScreenRect GtkSystemFacts::PrimaryScreen() {
  return PrimaryRect(gdk_monitor_get_geometry);
}

// On X11 the panels' struts; a layer surface is placed on the whole output,
// where GDK gives the monitor's geometry.
ScreenRect GtkSystemFacts::PrimaryWorkArea() {
  return PrimaryRect(gdk_monitor_get_workarea);
}

GtkSystemFacts::GtkSystemFacts() {
  ExecutablePath();
}

std::u16string GtkSystemFacts::ProgramPath() {
  return ToUtf16(ExecutablePath());
}

}  // namespace velmorant
