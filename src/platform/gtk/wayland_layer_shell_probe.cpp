/*
 * Collects the globals a compositor announces on a short-lived connection and turns them into one
 * of three answers: the listener sets a flag that the probe reads after a single round trip.
 */
#include "platform/gtk/wayland_layer_shell_probe.h"

#include <wayland-client.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace velmorant {
namespace {

struct DisplayCloser {
  void operator()(wl_display* display) const { wl_display_disconnect(display); }
};
struct RegistryDestroyer {
  void operator()(wl_registry* registry) const { wl_registry_destroy(registry); }
};

void OnGlobal(void* data, wl_registry*, uint32_t, const char* interface, uint32_t) {
  // The flag is only ever set, so later globals cannot undo a match; the advertised version is not
  // looked at.
  if (std::strcmp(interface, "zwlr_layer_shell_v1") == 0) *static_cast<bool*>(data) = true;
}
void OnGlobalRemove(void*, wl_registry*, uint32_t) {}
constexpr wl_registry_listener kListener{OnGlobal, OnGlobalRemove};

}  // namespace

LayerShellProbe ProbeLayerShell() {
  // libwayland would otherwise fall back to "wayland-0" when the variable is
  // unset, and find a compositor the session did not name.
  const char* name = std::getenv("WAYLAND_DISPLAY");
  if (name == nullptr || *name == '\0') return LayerShellProbe::NoCompositor;
  const std::unique_ptr<wl_display, DisplayCloser> display(wl_display_connect(nullptr));
  if (!display) return LayerShellProbe::NoCompositor;
  // Declared after the display, so destroyed before it: the proxy must go while its connection is
  // still open.
  const std::unique_ptr<wl_registry, RegistryDestroyer> registry(
      wl_display_get_registry(display.get()));
  bool offered = false;
  wl_registry_add_listener(registry.get(), &kListener, &offered);
  // The globals arrive before the round trip's answer, so the flag is final here. A connection
  // that fails midway counts as no compositor, not as one without the shell.
  if (wl_display_roundtrip(display.get()) < 0) return LayerShellProbe::NoCompositor;
  return offered ? LayerShellProbe::Offered : LayerShellProbe::Missing;
}

}  // namespace velmorant
