#include "platform/gtk/gtk_window_shape.h"

#include <algorithm>
#include <vector>

namespace velmorant {

namespace {

int32_t FloorDiv(int64_t a, int b) {
  return static_cast<int32_t>(a >= 0 ? a / b : -((-a + b - 1) / b));
}

// Whether every device pixel of `area` has at least `min_alpha`: a tight
// scan, far cheaper than building the area's region.
bool AllCovered(const PixelBitmap& frame, PixelRect area, uint32_t min_alpha) {
  for (int32_t y = area.top; y < area.top + area.height; ++y) {
    const uint32_t* row = frame.Row(y) + area.left;
    // A count with no early exit within a row, so that the compiler can
    // vectorise it.
    uint32_t dim = 0;
    for (int32_t x = 0; x < area.width; ++x) dim += (row[x] >> 24) < min_alpha;
    if (dim != 0) return false;
  }
  return true;
}

}  // namespace

LogicalRect ToLogical(WindowPlacement d, int scale) {
  const int32_t x = FloorDiv(d.Fx, scale);
  const int32_t y = FloorDiv(d.Fy, scale);
  // The far edges round outwards.
  const int32_t right = FloorDiv(int64_t{d.Fx} + d.Fw + scale - 1, scale);
  const int32_t bottom = FloorDiv(int64_t{d.Fy} + d.Fh + scale - 1, scale);
  return {x, y, right - x, bottom - y};
}

CairoRegionPtr AlphaRegion(const PixelBitmap& frame, PixelRect area, uint32_t min_alpha,
                           int scale) {
  area = frame.Clip(area);
  const LogicalRect logical = ToLogical({area.left, area.top, area.width, area.height}, scale);
  // Whether a logical pixel holds a device pixel of enough alpha.
  // Only device pixels inside `area` count: past the dial's square the bitmap
  // may still hold an older, larger frame.
  const auto covered = [&](int32_t lx, int32_t ly) {
    const int32_t y_end = std::min((ly + 1) * scale, area.top + area.height);
    const int32_t x_end = std::min((lx + 1) * scale, area.left + area.width);
    for (int32_t y = std::max(ly * scale, area.top); y < y_end; ++y) {
      const uint32_t* row = frame.Row(y);
      for (int32_t x = std::max(lx * scale, area.left); x < x_end; ++x) {
        if ((row[x] >> 24) >= min_alpha) return true;
      }
    }
    return false;
  };
  std::vector<cairo_rectangle_int_t> runs;
  const auto dim = [min_alpha](uint32_t argb) { return (argb >> 24) < min_alpha; };
  if (scale == 1) {  // every frame at the usual scale: a tight scan of each row
    for (int32_t y = area.top; y < area.top + area.height; ++y) {
      const uint32_t* row = frame.Row(y);
      const uint32_t* const end = row + area.left + area.width;
      const uint32_t* x = row + area.left;
      while (x < end) {
        x = std::find_if_not(x, end, dim);
        const uint32_t* const start = x;
        x = std::find_if(x, end, dim);
        if (x > start) {
          runs.push_back({static_cast<int32_t>(start - row), y, static_cast<int32_t>(x - start), 1});
        }
      }
    }
    return CairoRegionPtr(
        cairo_region_create_rectangles(runs.data(), static_cast<int>(runs.size())));
  }
  const int32_t end = logical.x + logical.width;
  for (int32_t y = logical.y; y < logical.y + logical.height; ++y) {
    int32_t x = logical.x;
    while (x < end) {
      while (x < end && !covered(x, y)) ++x;
      const int32_t start = x;
      while (x < end && covered(x, y)) ++x;
      if (x > start) runs.push_back({start, y, x - start, 1});
    }
  }
  return CairoRegionPtr(cairo_region_create_rectangles(runs.data(), static_cast<int>(runs.size())));
}

void WindowShape::Rebuild(GtkWidget* window, const PixelBitmap& frame, int32_t side, int scale) {
  if (frame.Empty()) return;
  composited_ = gdk_screen_is_composited(gtk_widget_get_screen(window));
  scale_ = scale;
  const PixelRect all{0, 0, side, side};
  input_.region = AlphaRegion(frame, all, 1, scale);
  drawn_.min_alpha = composited_ ? 1 : 128;
  // Without a drawn outline it is the input one, and costs no second scan.
  drawn_.region = outlines_ == Outlines::InputOnly
                      ? CairoRegionPtr(cairo_region_copy(input_.region.get()))
                      : AlphaRegion(frame, all, drawn_.min_alpha, scale);
  Apply(window);
}

bool WindowShape::Outline::Covers(const cairo_rectangle_int_t& box) const {
  return cairo_region_contains_rectangle(region.get(), &box) == CAIRO_REGION_OVERLAP_IN;
}

bool WindowShape::Outline::Refresh(const PixelBitmap& frame, PixelRect area,
                                   const cairo_rectangle_int_t& box, int scale) {
  const CairoRegionPtr now = AlphaRegion(frame, area, min_alpha, scale);
  const CairoRegionPtr before(cairo_region_copy(region.get()));
  cairo_region_intersect_rectangle(before.get(), &box);
  // Empty regions may keep different extents, which cairo's equality sees.
  const bool same = cairo_region_is_empty(before.get())
                        ? cairo_region_is_empty(now.get())
                        : cairo_region_equal(before.get(), now.get());
  if (same) return false;
  cairo_region_subtract_rectangle(region.get(), &box);
  cairo_region_union(region.get(), now.get());
  return true;
}

bool WindowShape::Update(GtkWidget* window, const PixelBitmap& frame, int32_t side, int scale,
                         const FrameChanges& changes) {
  if (frame.Empty() || !input_.region || !drawn_.region) return false;
  if (scale != scale_) {
    Rebuild(window, frame, side, scale);
    return true;
  }
  bool changed = false;
  for (const PixelRect& rect : changes) {
    PixelRect area = frame.Clip(rect);
    area.width = std::min(area.width, side - area.left);
    area.height = std::min(area.height, side - area.top);
    if (area.width <= 0 || area.height <= 0) continue;
    const LogicalRect l = ToLogical({area.left, area.top, area.width, area.height}, scale);
    const cairo_rectangle_int_t box{l.x, l.y, l.width, l.height};
    // The usual tick: the hand moves over a dial that covers all its box
    // before and after, so neither outline can have changed there.
    if (input_.Covers(box) && (outlines_ == Outlines::InputOnly || drawn_.Covers(box)) &&
        AllCovered(frame, area, std::max(input_.min_alpha, drawn_.min_alpha))) {
      continue;
    }
    const bool input_changed = input_.Refresh(frame, area, box, scale);
    const bool drawn_changed =
        outlines_ == Outlines::InputAndDrawn && drawn_.Refresh(frame, area, box, scale);
    changed = changed || input_changed || drawn_changed;
  }
  if (changed) Apply(window);
  return changed;
}

void WindowShape::Apply(GtkWidget* window) const {
  gtk_widget_input_shape_combine_region(window, input_.region.get());
  if (outlines_ == Outlines::InputAndDrawn) {
    // GDK does not always pass a replaced outline on to the X server: when
    // the Face dialog, lying over the clock, took the ring and the dots away,
    // the window kept the old one, and without a compositor they stayed as
    // black marks. Cleared first, the new outline is always sent.
    gtk_widget_shape_combine_region(window, nullptr);
    gtk_widget_shape_combine_region(window, drawn_.region.get());
  }
}

}  // namespace velmorant
