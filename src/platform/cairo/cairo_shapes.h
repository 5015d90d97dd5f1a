#pragma once

#include <cairo.h>

#include <cmath>
#include <numbers>

namespace velmorant {

// Builds the closed outline of an axis-aligned ellipse as the current path.
// The scaling lives only while the path is built, so a later stroke keeps its
// width in pixels. Returns false, with no path and no cairo error, for an
// ellipse that has no area.
inline bool EllipsePath(cairo_t* context, double cx, double cy, double rx, double ry) {
  cairo_new_path(context);
  if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(rx) || !std::isfinite(ry) ||
      rx <= 0 || ry <= 0) {
    return false;
  }
  cairo_save(context);
  cairo_translate(context, cx, cy);
  cairo_scale(context, rx, ry);
  cairo_arc(context, 0, 0, 1, 0, 2 * std::numbers::pi);
  cairo_close_path(context);
  cairo_restore(context);
  return true;
}

// Strokes one straight segment on its own, so that it never joins another.
inline void StrokeSegment(cairo_t* context, double x1, double y1, double x2, double y2,
                          double width, cairo_line_cap_t cap) {
  if (!(width > 0) || !std::isfinite(width)) return;
  cairo_new_path(context);
  cairo_move_to(context, x1, y1);
  cairo_line_to(context, x2, y2);
  cairo_set_line_width(context, width);
  cairo_set_line_cap(context, cap);
  cairo_stroke(context);
}

// Strokes the current path with its width in pixels.
inline void StrokePath(cairo_t* context, double width) {
  if (!(width > 0) || !std::isfinite(width)) {
    cairo_new_path(context);
    return;
  }
  cairo_set_line_width(context, width);
  cairo_stroke(context);
}

}  // namespace velmorant
