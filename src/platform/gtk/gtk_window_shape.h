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

// The pixels of `frame` within `area` whose alpha is at least `min_alpha`,
// as one region built in one call.
CairoRegionPtr AlphaRegion(const PixelBitmap& frame, PixelRect area, uint32_t min_alpha);

// The clock window's two outlines: where it takes the pointer (any alpha, so
// clicks pass through the transparent corners) and where it is drawn at all.
// With a compositor the drawn outline follows the dial too, so that shadows
// are round; without one the corners would show black, and the outline keeps
// the pixels of at least half alpha, so the rim shows no dark fringe.
class WindowShape {
 public:
  // From the whole frame, after a render or a change of compositor.
  void Rebuild(GtkWidget* window, const PixelBitmap& frame, int32_t side);
  // For the few rectangles a tick redrew. Tells X11 only when the outline
  // within them changed: under an opaque back face the moving second hand
  // never changes it; over a transparent one it does.
  // True when it did.
  bool Update(GtkWidget* window, const PixelBitmap& frame, int32_t side,
              const FrameChanges& changes);

 private:
  struct Outline {
    CairoRegionPtr region;
    uint32_t min_alpha = 1;
    bool Refresh(const PixelBitmap& frame, int32_t side, const FrameChanges& changes);
  };
  void Apply(GtkWidget* window) const;

  Outline input_;
  Outline drawn_;
  bool composited_ = false;
};

}  // namespace velmorant
