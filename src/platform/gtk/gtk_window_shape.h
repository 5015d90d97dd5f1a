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

// Which logical pixels an outline keeps: those that hold a device pixel
// whose alpha is at least `min_alpha`. With `opaque_rim_side`, the side of the
// dial's square, a logical pixel near the dial's round rim, outside the disc
// that every back-end's dial covers whole, is kept only when all its device
// pixels are opaque.
struct AlphaRule {
  uint32_t min_alpha = 1;
  int32_t opaque_rim_side = 0;  // 0: no rim
};

// The drawn outline's rule. With a compositor, any alpha. Without one the
// screen shows the premultiplied colours, in which a pixel of low alpha is
// dark: only pixels of at least half alpha are drawn, and of the rim, where
// the dial's antialiased edge lies, only opaque ones, so that it shows no
// dark fringe.
AlphaRule DrawnRule(bool composited, int32_t side);

// The logical pixels of `frame` within the device rectangle `area` that the
// rule keeps, as one region built in one call.
CairoRegionPtr AlphaRegion(const PixelBitmap& frame, PixelRect area, AlphaRule rule, int scale = 1);
inline CairoRegionPtr AlphaRegion(const PixelBitmap& frame, PixelRect area, uint32_t min_alpha,
                                  int scale = 1) {
  return AlphaRegion(frame, area, AlphaRule{min_alpha}, scale);
}

// The clock window's two outlines: where it takes the pointer (any alpha, so
// clicks pass through the transparent corners) and where it is drawn at all
// (DrawnRule). With a compositor the drawn outline follows the dial too, so
// that shadows are round; without one the corners would show black.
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
    AlphaRule rule;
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
  int32_t side_ = 0;
  int scale_ = 1;
};

}  // namespace velmorant
