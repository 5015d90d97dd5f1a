/*
 * Creates the surface for the chosen window system and holds the scale, painting and outline
 * helpers that work on a shown frame.
 */
#include "platform/gtk/gtk_clock_surface.h"

#include <algorithm>

#include "platform/gtk/backend_choice.h"
#include "platform/gtk/wayland_clock_surface.h"
#include "platform/gtk/x11_clock_surface.h"

namespace velmorant {

std::unique_ptr<ClockSurface> MakeClockSurface(GtkWidget* window, SystemPlacement placed) {
  // The choice must be stored before this runs, or the X11 default is taken. The Wayland surface
  // is not given `placed`.
  if (ChosenWindowSystem() == WindowSystem::Wayland) {
    return std::make_unique<WaylandClockSurface>(window);
  }
  return std::make_unique<X11ClockSurface>(window, std::move(placed));
}

int WidgetScale(GtkWidget* window) {
  return std::max(1, gtk_widget_get_scale_factor(window));
}

// Clearing first and then painting over is cheaper for the X server than
// painting with the source operator at a constant alpha.
void PaintFrame(cairo_t* cr, const ShownFrame& frame, int scale) {
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  cairo_paint(cr);
  // Without a frame the area stays cleared, fully transparent.
  if (frame.surface == nullptr) return;
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  const double device_scale = scale;
  // The clip is in logical units: at scale 2 a 300 pixel wide placement gives a 150 wide
  // rectangle, and the surface's device scale keeps frame pixels at device size.
  cairo_surface_set_device_scale(frame.surface, device_scale, device_scale);
  cairo_rectangle(cr, 0, 0, frame.placement.Fw / device_scale, frame.placement.Fh / device_scale);
  cairo_clip(cr);
  cairo_set_source_surface(cr, frame.surface, 0, 0);
  cairo_paint_with_alpha(cr, frame.total_alpha / 255.0);
}

void ReshapeFor(GtkWidget* window, WindowShape& shape, const ShownFrame& frame,
                const FrameChanges& changes, bool rebuild) {
  const int scale = WidgetScale(window);
  if (rebuild) {
    // A rebuild wins over the change list, which may even be empty then.
    shape.Rebuild(window, frame.bitmap, frame.placement.Fw, scale);
  } else if (!changes.None()) {
    shape.Update(window, frame.bitmap, frame.placement.Fw, scale, changes);
  }
}

}  // namespace velmorant
