/*
 * Sets the Wayland display's startup notification id on construction and clears it on destruction,
 * so the object must outlive the call that presents the window.
 */
#include "platform/gtk/wayland_window_state.h"

#include <gdk/gdkwayland.h>

namespace velmorant {
namespace {

GdkDisplay* WaylandDisplay() {
  GdkDisplay* display = gdk_display_get_default();
  return display != nullptr && GDK_IS_WAYLAND_DISPLAY(display) ? display : nullptr;
}

}  // namespace

ActivationTokenForClick::ActivationTokenForClick(const std::string& token) {
  GdkDisplay* display = WaylandDisplay();
  if (display == nullptr || token.empty()) return;
  gdk_wayland_display_set_startup_notification_id(display, token.c_str());
  held_ = true;
}

ActivationTokenForClick::~ActivationTokenForClick() {
  // Without this check, an object given an empty token would clear an id that another one had set.
  if (!held_) return;
  if (GdkDisplay* display = WaylandDisplay()) {
    gdk_wayland_display_set_startup_notification_id(display, nullptr);
  }
}

}  // namespace velmorant
