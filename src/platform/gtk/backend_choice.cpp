/*
 * Decides between X11 and Wayland from the DISPLAY variable and a probe of the compositor, and
 * holds the decision for the process. Choosing stores nothing: the caller hands the result to
 * UseWindowSystem, which both records it and restricts GDK to that backend. Until then
 * ChosenWindowSystem answers X11.
 */
#include "platform/gtk/backend_choice.h"

#include <gdk/gdk.h>

#include <cstdlib>

#include "platform/gtk/wayland_layer_shell_probe.h"

namespace velmorant {
namespace {

WindowSystem& Chosen() {
  static WindowSystem chosen = WindowSystem::X11;
  return chosen;
}

bool HasXDisplay() {
  const char* display = std::getenv("DISPLAY");
  // An empty DISPLAY counts as unset. Only the variable is read, no connection is tried.
  return display != nullptr && *display != '\0';
}

}  // namespace

std::optional<WindowSystem> ParseWindowSystem(std::string_view name) {
  if (name == "x11") return WindowSystem::X11;
  if (name == "wayland") return WindowSystem::Wayland;
  return std::nullopt;
}

BackendChoice ChooseWindowSystem(std::optional<WindowSystem> forced) {
  // A forced X11 is settled here, before the compositor is probed.
  if (forced == WindowSystem::X11) {
    if (HasXDisplay()) return {WindowSystem::X11, {}};
    return {std::nullopt, "cannot float on this desktop: --backend=x11 but DISPLAY is not set"};
  }
  const LayerShellProbe probe = ProbeLayerShell();
  if (probe == LayerShellProbe::Offered) return {WindowSystem::Wayland, {}};
  // A forced Wayland ends here even when an X display exists; only an unforced choice reaches the
  // fallback below.
  if (forced == WindowSystem::Wayland) {
    return {std::nullopt, probe == LayerShellProbe::Missing
                              ? "cannot float on this desktop: the Wayland compositor offers no "
                                "layer shell (zwlr_layer_shell_v1)"
                              : "cannot float on this desktop: --backend=wayland but no Wayland "
                                "compositor answers (WAYLAND_DISPLAY)"};
  }
  if (HasXDisplay()) return {WindowSystem::X11, {}};
  return {std::nullopt,
          probe == LayerShellProbe::Missing
              ? "cannot float on this desktop: the Wayland compositor offers no layer shell "
                "(zwlr_layer_shell_v1) and there is no X display (DISPLAY) to fall back to"
              : "cannot float on this desktop: neither a Wayland compositor (WAYLAND_DISPLAY) "
                "nor an X display (DISPLAY) answers"};
}

void UseWindowSystem(WindowSystem system) {
  Chosen() = system;
  gdk_set_allowed_backends(system == WindowSystem::Wayland ? "wayland" : "x11");
}

WindowSystem ChosenWindowSystem() {
  return Chosen();
}

}  // namespace velmorant
