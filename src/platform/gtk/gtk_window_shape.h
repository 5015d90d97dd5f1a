#pragma once

#include <gtk/gtk.h>

#include <cstdint>
#include <memory>

#include "render/clock_model.h"

namespace velmorant {

struct CairoRegionDeleter {
  void operator()(cairo_region_t* region) const { cairo_region_destroy(region); }
};
using CairoRegionPtr = std::unique_ptr<cairo_region_t, CairoRegionDeleter>;

// A rectangle in GTK's logical pixels, each `scale` by `scale` device pixels.
struct LogicalRect {
  int32_t x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(const LogicalRect&, const LogicalRect&) = default;
};

// The logical pixels that cover the device rectangle.
LogicalRect ToLogical(WindowPlacement device, int scale);

// The logical pixels of `frame` within the device rectangle `area` that hold a
// device pixel whose alpha is at least `min_alpha`, as one region built in
// one call.
CairoRegionPtr AlphaRegion(const PixelBitmap& frame, PixelRect area, uint32_t min_alpha,
                           int scale = 1);

// The clock window's two outlines: where it takes the pointer (any alpha, so
// clicks pass through the transparent corners) and where it is drawn at all.
// With a compositor the drawn outline follows the dial too, so that shadows
// are round; without one the corners would show black, and the outline keeps
// the pixels of at least half alpha, so the rim shows no dark fringe.
// A Wayland surface is always composited and has no drawn outline to cut.
class WindowShape {
 public:
  enum class Outlines { InputAndDrawn, InputOnly };
  explicit WindowShape(Outlines outlines = Outlines::InputAndDrawn) : outlines_(outlines) {}

  // From the whole frame, after a render or a change of compositor.
  void Rebuild(GtkWidget* window, const PixelBitmap& frame, int32_t side, int scale);
  // For the few rectangles a tick redrew. Tells X11 only when the outline
  // within them changed: under an opaque back face the moving second hand
  // never changes it; over a transparent one it does.
  // True when it did.
  bool Update(GtkWidget* window, const PixelBitmap& frame, int32_t side, int scale,
              const FrameChanges& changes);

 private:
  struct Outline {
    CairoRegionPtr region;
    uint32_t min_alpha = 1;
    bool Covers(const cairo_rectangle_int_t& box) const;
    // Rescans `area` of the frame, whose logical pixels are `box`; true when
    // the outline changed there.
    bool Refresh(const PixelBitmap& frame, PixelRect area, const cairo_rectangle_int_t& box,
                 int scale);
  };
  void Apply(GtkWidget* window) const;

  Outlines outlines_;
  Outline input_;
  Outline drawn_;
  bool composited_ = false;
  int scale_ = 1;
};

}  // namespace velmorant
