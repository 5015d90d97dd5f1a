#pragma once

namespace velmorant {

enum class LayerShellProbe { NoCompositor, Missing, Offered };

// Asks the compositor named by WAYLAND_DISPLAY whether it offers the layer
// shell, over a connection of its own that is closed before GTK opens one.
LayerShellProbe ProbeLayerShell();

}  // namespace velmorant
