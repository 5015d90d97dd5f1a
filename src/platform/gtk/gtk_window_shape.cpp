#include "platform/gtk/gtk_window_shape.h"

#include <algorithm>
#include <vector>

namespace velmorant {

CairoRegionPtr AlphaRegion(const PixelBitmap& frame, PixelRect area, uint32_t min_alpha) {
  area = frame.Clip(area);
  std::vector<cairo_rectangle_int_t> runs;
  for (int32_t y = area.top; y < area.top + area.height; ++y) {
    const uint32_t* row = frame.Row(y);
    const int32_t end = area.left + area.width;
    int32_t x = area.left;
    while (x < end) {
      while (x < end && (row[x] >> 24) < min_alpha) ++x;
      const int32_t start = x;
      while (x < end && (row[x] >> 24) >= min_alpha) ++x;
      if (x > start) runs.push_back({start, y, x - start, 1});
    }
  }
  return CairoRegionPtr(cairo_region_create_rectangles(runs.data(), static_cast<int>(runs.size())));
}

void WindowShape::Rebuild(GtkWidget* window, const PixelBitmap& frame, int32_t side) {
  if (frame.Empty()) return;
  composited_ = gdk_screen_is_composited(gtk_widget_get_screen(window));
  const PixelRect all{0, 0, side, side};
  input_.region = AlphaRegion(frame, all, 1);
  drawn_.min_alpha = composited_ ? 1 : 128;
  drawn_.region = AlphaRegion(frame, all, drawn_.min_alpha);
  Apply(window);
}

bool WindowShape::Outline::Refresh(const PixelBitmap& frame, int32_t side,
                                   const FrameChanges& changes) {
  bool changed = false;
  for (const PixelRect& rect : changes) {
    PixelRect area = frame.Clip(rect);
    area.width = std::min(area.width, side - area.left);
    area.height = std::min(area.height, side - area.top);
    if (area.width <= 0 || area.height <= 0) continue;
    const cairo_rectangle_int_t box{area.left, area.top, area.width, area.height};
    const CairoRegionPtr now = AlphaRegion(frame, area, min_alpha);
    const CairoRegionPtr before(cairo_region_copy(region.get()));
    cairo_region_intersect_rectangle(before.get(), &box);
    // Empty regions may keep different extents, which cairo's equality sees.
    const bool same = cairo_region_is_empty(before.get())
                          ? cairo_region_is_empty(now.get())
                          : cairo_region_equal(before.get(), now.get());
    if (same) continue;
    cairo_region_subtract_rectangle(region.get(), &box);
    cairo_region_union(region.get(), now.get());
    changed = true;
  }
  return changed;
}

bool WindowShape::Update(GtkWidget* window, const PixelBitmap& frame, int32_t side,
                         const FrameChanges& changes) {
  if (frame.Empty() || !input_.region || !drawn_.region) return false;
  const bool input_changed = input_.Refresh(frame, side, changes);
  const bool drawn_changed = drawn_.Refresh(frame, side, changes);
  if (!input_changed && !drawn_changed) return false;
  Apply(window);
  return true;
}

void WindowShape::Apply(GtkWidget* window) const {
  gtk_widget_input_shape_combine_region(window, input_.region.get());
  gtk_widget_shape_combine_region(window, drawn_.region.get());
}

}  // namespace velmorant
