#include "platform/gtk/gtk_window_shape.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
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

// Every back-end's outer circle, of the back face or the frame ring, lies
// within 1.21 device pixels of the circle inscribed in the dial's square: its
// centre may be off by half a pixel on both axes (a centre on a pixel's
// corner, a ring of odd width), its radius short by half a pixel. A disc 1.5
// pixels inside that circle is covered whole by every dial, and the hour
// spots, the outermost marks, end well within it.
constexpr double kRimWidth = 1.5;
constexpr uint32_t kOpaque = 255;

// The disc within the dial's rim, in device pixels.
class InnerDisc {
 public:
  explicit InnerDisc(int32_t side) : centre_(side / 2.0), radius_(side / 2.0 - kRimWidth) {}

  // The logical columns [first, last) of logical row `y` whose device pixels
  // lie wholly inside.
  std::pair<int32_t, int32_t> Columns(int32_t y, int scale) const {
    const double top = static_cast<double>(y) * scale - centre_;
    const double dy = std::max(std::abs(top), std::abs(top + scale));
    if (dy >= radius_) return {0, 0};
    const double half = std::sqrt(radius_ * radius_ - dy * dy);
    const auto first = static_cast<int32_t>(std::ceil((centre_ - half) / scale));
    const auto last = static_cast<int32_t>(std::floor((centre_ + half) / scale));
    return {first, std::max(first, last)};
  }

  bool Holds(PixelRect r) const {
    const double dx = std::max(std::abs(r.left - centre_), std::abs(r.left + r.width - centre_));
    const double dy = std::max(std::abs(r.top - centre_), std::abs(r.top + r.height - centre_));
    return dx * dx + dy * dy <= radius_ * radius_;
  }

 private:
  double centre_;
  double radius_;
};

// The least alpha that every device pixel of `area` needs for the rule to
// keep them all.
uint32_t LeastAlphaKept(AlphaRule rule, PixelRect area) {
  const bool rim = rule.opaque_rim_side > 0 && !InnerDisc(rule.opaque_rim_side).Holds(area);
  return rim ? kOpaque : rule.min_alpha;
}

// Appends the runs of pixels [from, to) of row `y` whose alpha is at least
// `min_alpha`; one that continues the last run lengthens it.
void AddRuns(const uint32_t* row, int32_t y, int32_t from, int32_t to, uint32_t min_alpha,
             std::vector<cairo_rectangle_int_t>& runs) {
  const auto dim = [min_alpha](uint32_t argb) { return (argb >> 24) < min_alpha; };
  const uint32_t* const end = row + to;
  const uint32_t* x = row + from;
  while (x < end) {
    x = std::find_if_not(x, end, dim);
    const uint32_t* const start = x;
    x = std::find_if(x, end, dim);
    if (x == start) continue;
    const auto left = static_cast<int32_t>(start - row);
    const auto width = static_cast<int32_t>(x - start);
    cairo_rectangle_int_t* last = runs.empty() ? nullptr : &runs.back();
    if (last != nullptr && last->y == y && last->x + last->width == left) {
      last->width += width;
    } else {
      runs.push_back({left, y, width, 1});
    }
  }
}

}  // namespace

AlphaRule DrawnRule(bool composited, int32_t side) {
  return composited ? AlphaRule{1, 0} : AlphaRule{128, side};
}

LogicalRect ToLogical(WindowPlacement d, int scale) {
  const int32_t x = FloorDiv(d.Fx, scale);
  const int32_t y = FloorDiv(d.Fy, scale);
  // The far edges round outwards.
  const int32_t right = FloorDiv(int64_t{d.Fx} + d.Fw + scale - 1, scale);
  const int32_t bottom = FloorDiv(int64_t{d.Fy} + d.Fh + scale - 1, scale);
  return {x, y, right - x, bottom - y};
}

CairoRegionPtr AlphaRegion(const PixelBitmap& frame, PixelRect area, AlphaRule rule, int scale) {
  area = frame.Clip(area);
  const LogicalRect logical = ToLogical({area.left, area.top, area.width, area.height}, scale);
  // The logical columns of a logical row where `min_alpha` is enough; the
  // others lie on the rim.
  const auto inner = [&](int32_t y) -> std::pair<int32_t, int32_t> {
    if (rule.opaque_rim_side <= 0) {
      return {std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()};
    }
    return InnerDisc(rule.opaque_rim_side).Columns(y, scale);
  };
  std::vector<cairo_rectangle_int_t> runs;
  if (scale == 1) {  // every frame at the usual scale: a tight scan of each row
    const int32_t left = area.left;
    const int32_t right = area.left + area.width;
    for (int32_t y = area.top; y < area.top + area.height; ++y) {
      const uint32_t* row = frame.Row(y);
      const auto [first, last] = inner(y);
      const int32_t from = std::clamp(first, left, right);
      const int32_t to = std::clamp(last, from, right);
      AddRuns(row, y, left, from, kOpaque, runs);
      AddRuns(row, y, from, to, rule.min_alpha, runs);
      AddRuns(row, y, to, right, kOpaque, runs);
    }
    return CairoRegionPtr(
        cairo_region_create_rectangles(runs.data(), static_cast<int>(runs.size())));
  }
  // Only device pixels inside `area` count: past the dial's square the bitmap
  // may still hold an older, larger frame.
  const auto device_pixels = [&](int32_t lx, int32_t ly, auto&& visit) {
    const int32_t y_end = std::min((ly + 1) * scale, area.top + area.height);
    const int32_t x_end = std::min((lx + 1) * scale, area.left + area.width);
    for (int32_t y = std::max(ly * scale, area.top); y < y_end; ++y) {
      const uint32_t* row = frame.Row(y);
      for (int32_t x = std::max(lx * scale, area.left); x < x_end; ++x) {
        if (!visit(row[x] >> 24)) return false;
      }
    }
    return true;
  };
  // Within the rim, a logical pixel holding a device pixel of enough alpha;
  // on it, one whose device pixels are all opaque, or it would show the
  // faint ones among them.
  const auto kept = [&](int32_t lx, int32_t ly, bool on_rim) {
    if (on_rim) return device_pixels(lx, ly, [](uint32_t alpha) { return alpha >= kOpaque; });
    return !device_pixels(lx, ly, [&](uint32_t alpha) { return alpha < rule.min_alpha; });
  };
  const int32_t end = logical.x + logical.width;
  for (int32_t y = logical.y; y < logical.y + logical.height; ++y) {
    const auto [first, last] = inner(y);
    const auto keep = [&](int32_t x) { return kept(x, y, x < first || x >= last); };
    int32_t x = logical.x;
    while (x < end) {
      while (x < end && !keep(x)) ++x;
      const int32_t start = x;
      while (x < end && keep(x)) ++x;
      if (x > start) runs.push_back({start, y, x - start, 1});
    }
  }
  return CairoRegionPtr(cairo_region_create_rectangles(runs.data(), static_cast<int>(runs.size())));
}

void WindowShape::Rebuild(GtkWidget* window, const PixelBitmap& frame, int32_t side, int scale) {
  if (frame.Empty()) return;
  composited_ = gdk_screen_is_composited(gtk_widget_get_screen(window));
  side_ = side;
  scale_ = scale;
  const PixelRect all{0, 0, side, side};
  input_.region = AlphaRegion(frame, all, input_.rule, scale);
  drawn_.rule = DrawnRule(composited_, side);
  // Without a drawn outline it is the input one, and costs no second scan.
  drawn_.region = outlines_ == Outlines::InputOnly
                      ? CairoRegionPtr(cairo_region_copy(input_.region.get()))
                      : AlphaRegion(frame, all, drawn_.rule, scale);
  Apply(window);
}

bool WindowShape::Outline::Covers(const cairo_rectangle_int_t& box) const {
  return cairo_region_contains_rectangle(region.get(), &box) == CAIRO_REGION_OVERLAP_IN;
}

bool WindowShape::Outline::Refresh(const PixelBitmap& frame, PixelRect area,
                                   const cairo_rectangle_int_t& box, int scale) {
  const CairoRegionPtr now = AlphaRegion(frame, area, rule, scale);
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
  if (scale != scale_ || side != side_) {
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
    const uint32_t least =
        std::max(LeastAlphaKept(input_.rule, area), LeastAlphaKept(drawn_.rule, area));
    if (input_.Covers(box) && (outlines_ == Outlines::InputOnly || drawn_.Covers(box)) &&
        AllCovered(frame, area, least)) {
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
