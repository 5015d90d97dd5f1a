#pragma once

#include <gtk/gtk.h>

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/gtk/gtk_window_shape.h"
#include "render/clock_model.h"

namespace velmorant {

// What the clock window shows now: its place and size in device pixels, the
// frame (with a cairo view of the frame's memory) and the fade.
struct ShownFrame {
  WindowPlacement placement{};
  PixelBitmap bitmap{};
  cairo_surface_t* surface = nullptr;
  int32_t total_alpha = 255;
};

// How a presentation differs from the one before.
struct FrameUpdate {
  bool first = false;    // the window's first frame, or its first since it was shown
  bool resized = false;
  bool whole = false;    // every pixel may have changed
  const FrameChanges& changes;
};

enum class PointerStep { Press, Motion, Release };

// A pointer event's position: within the window and on the screen, in GTK's
// logical pixels.
struct PointerSample {
  double x = 0, y = 0, x_root = 0, y_root = 0;
};
// A point relative to the clock's placement, in device pixels.
struct WindowPoint {
  int32_t x = 0, y = 0;
};

// The three things that differ between window systems: putting a frame on the
// screen, the window's outline and input region, and its place. The clock
// window asks this and never learns which system it runs on.
class ClockSurface {
 public:
  virtual ~ClockSurface() = default;
  // Once, before the window is realised.
  virtual void Prepare() = 0;
  virtual void Place(const WindowPlacement& device) = 0;
  // GTK's configure event on the mapped window: the system moved or sized it,
  // on its own or as asked.
  virtual void Configured() = 0;
  // Reports at once a place the system gave the window and the surface has
  // not reported yet: the settings are about to be saved.
  virtual void Settle() = 0;
  virtual void SetStayOnTop(bool on_top) = 0;
  virtual WindowPoint PointerAt(PointerStep step, const PointerSample& sample,
                                const WindowPlacement& placement) = 0;
  // After a render (changes.All()) or a resize `rebuild` rescans the whole
  // frame; a tick rescans its rectangles.
  virtual void Reshape(const ShownFrame& frame, const FrameChanges& changes, bool rebuild) = 0;
  // Shows a presentation on the mapped window.
  virtual void Show(const ShownFrame& frame, const FrameUpdate& update) = 0;
  // GTK's draw signal on the mapped window.
  virtual void Draw(cairo_t* cr, const ShownFrame& frame) = 0;
};

// Where the system put the window, when that is not where the clock last
// asked for it, in device pixels.
using SystemPlacement = std::function<void(const WindowPlacement&)>;

// The surface for the window system chosen at start.
std::unique_ptr<ClockSurface> MakeClockSurface(GtkWidget* window, SystemPlacement placed);

// The window's scale: device pixels per logical one.
int WidgetScale(GtkWidget* window);

// Brings `shape` up to the frame: the whole of it when `rebuild`, else the
// changed rectangles.
void ReshapeFor(GtkWidget* window, WindowShape& shape, const ShownFrame& frame,
                const FrameChanges& changes, bool rebuild);

// Clears what `cr` covers and paints the frame over it at its fade, one frame
// pixel to one device pixel.
void PaintFrame(cairo_t* cr, const ShownFrame& frame, int scale);

}  // namespace velmorant
