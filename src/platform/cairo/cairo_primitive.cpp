/*
 * Turns one shape, held as plain numbers, into cairo drawing. The factories fill in a value,
 * Visible screens it, Reach bounds the pixels it may touch, and Paint builds the path through
 * Trace before stroking or filling it. Visible has to pass first: Reach and Trace do not check
 * their numbers again. SolidColor stays apart from the shape and packs a colour for blending
 * without cairo.
 */
#include "platform/cairo/cairo_primitive.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace velmorant {
namespace {

// The scaling lives only while the path is built, so a later stroke keeps its
// width in pixels.
void EllipsePath(cairo_t* context, double cx, double cy, double rx, double ry) {
  cairo_save(context);
  cairo_translate(context, cx, cy);
  cairo_scale(context, rx, ry);
  cairo_arc(context, 0, 0, 1, 0, 2 * std::numbers::pi);
  // Closing joins the end of the arc to its start, so an outline has no caps there.
  cairo_close_path(context);
  cairo_restore(context);
}

// Half the int32 range on each side lets Reach subtract two clamped edges without overflow:
// 1073741823 - (-1073741823) = 2147483646 still fits. NaN would pass through the clamp and make
// the cast undefined.
int32_t ClampToInt(double value) {
  constexpr double kLimit = std::numeric_limits<int32_t>::max() / 2;
  return static_cast<int32_t>(std::clamp(value, -kLimit, kLimit));
}

uint32_t ToByte(double channel) {
  return static_cast<uint32_t>(std::lround(std::clamp(channel, 0.0, 1.0) * 255));
}

}  // namespace

CairoPrimitive CairoPrimitive::Segment(double x1, double y1, double x2, double y2, double width,
                                       cairo_line_cap_t cap, cairo_antialias_t antialias) {
  return {.shape = Shape::Segment, .stroke = true, .cap = cap, .antialias = antialias,
          .x1 = x1, .y1 = y1, .x2 = x2, .y2 = y2, .width = width};
}

CairoPrimitive CairoPrimitive::FilledEllipse(double cx, double cy, double rx, double ry,
                                             cairo_antialias_t antialias) {
  // The width stays 0 and the cap butt, so two equal fills also compare equal as cache keys.
  return {.shape = Shape::Ellipse, .stroke = false, .antialias = antialias,
          .x1 = cx, .y1 = cy, .x2 = rx, .y2 = ry};
}

CairoPrimitive CairoPrimitive::OutlinedEllipse(double cx, double cy, double rx, double ry,
                                               double width, cairo_antialias_t antialias) {
  return {.shape = Shape::Ellipse, .stroke = true, .antialias = antialias,
          .x1 = cx, .y1 = cy, .x2 = rx, .y2 = ry, .width = width};
}

bool CairoPrimitive::Visible() const {
  for (const double value : {x1, y1, x2, y2, width}) {
    if (!std::isfinite(value)) return false;
  }
  if (stroke && !(width > 0)) return false;
  // A segment whose ends coincide still counts, since a round cap paints a dot there.
  return shape == Shape::Segment || (x2 > 0 && y2 > 0);
}

PixelRect CairoPrimitive::Reach() const {
  // A square cap's corner lies w/2 * sqrt(2) from the end, inside a full
  // width; one more pixel takes in what antialiasing touches.
  const double margin = (stroke ? width : 0) + 1;
  const double left = shape == Shape::Segment ? std::min(x1, x2) : x1 - x2;
  const double right = shape == Shape::Segment ? std::max(x1, x2) : x1 + x2;
  const double top = shape == Shape::Segment ? std::min(y1, y2) : y1 - y2;
  const double bottom = shape == Shape::Segment ? std::max(y1, y2) : y1 + y2;
  // Edges round outwards. A segment from (10, 20) to (30, 20) of width 4 has a margin of 5 and
  // gives left 5, top 15, width 30, height 10.
  const int32_t l = ClampToInt(std::floor(left - margin));
  const int32_t t = ClampToInt(std::floor(top - margin));
  return {l, t, ClampToInt(std::ceil(right + margin)) - l,
          ClampToInt(std::ceil(bottom + margin)) - t};
}

void CairoPrimitive::Trace(cairo_t* context) const {
  cairo_new_path(context);
  if (shape == Shape::Segment) {
    cairo_move_to(context, x1, y1);
    cairo_line_to(context, x2, y2);
  } else {
    EllipsePath(context, x1, y1, x2, y2);
  }
  if (stroke) {
    cairo_set_line_width(context, width);
    cairo_set_line_cap(context, cap);
  }
}

void CairoPrimitive::Paint(cairo_t* context) const {
  Trace(context);
  if (stroke) {
    cairo_stroke(context);
  } else {
    cairo_fill(context);
  }
}

// Half-transparent pure red gives 0x80800000, as 127.5 rounds up to 128 in both bytes. With
// channels in 0..1, rounding after the multiplication keeps each one at or below alpha, which
// CoverageSpans::Blend relies on.
uint32_t SolidColor::Premultiplied() const {
  const double a = std::clamp(alpha, 0.0, 1.0);
  return ToByte(a) << 24 | ToByte(red * a) << 16 | ToByte(green * a) << 8 | ToByte(blue * a);
}

}  // namespace velmorant
