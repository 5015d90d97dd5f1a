#pragma once

#include <cairo.h>

#include <cstdint>

#include "render/pixel_bitmap.h"

namespace velmorant {

// One shape as the bindings paint it: a straight segment stroked on its own,
// so that it never joins another, or an axis-aligned ellipse filled or
// outlined. It also keys its cached coverage, so it holds everything that
// decides which pixels it covers and how much, and nothing of its colour.
struct CairoPrimitive {
  enum class Shape : uint8_t { Segment, Ellipse };

  Shape shape = Shape::Segment;
  bool stroke = true;
  cairo_line_cap_t cap = CAIRO_LINE_CAP_BUTT;
  cairo_antialias_t antialias = CAIRO_ANTIALIAS_GRAY;
  // A segment's ends, or an ellipse's centre (x1, y1) and radii (x2, y2).
  double x1 = 0;
  double y1 = 0;
  double x2 = 0;
  double y2 = 0;
  double width = 0;  // of the stroke, in pixels

  static CairoPrimitive Segment(double x1, double y1, double x2, double y2, double width,
                                cairo_line_cap_t cap, cairo_antialias_t antialias);
  static CairoPrimitive FilledEllipse(double cx, double cy, double rx, double ry,
                                      cairo_antialias_t antialias);
  static CairoPrimitive OutlinedEllipse(double cx, double cy, double rx, double ry, double width,
                                        cairo_antialias_t antialias);

  // False for what paints nothing and could put cairo into an error state: a
  // coordinate that is not finite, a stroke without width, an ellipse without area.
  bool Visible() const;

  // Pixels outside this box keep no coverage, whatever the cap or antialiasing.
  PixelRect Reach() const;

  // Builds the path and sets the stroke's width and cap; the caller sets the
  // antialiasing and the source, then calls Paint.
  void Trace(cairo_t* context) const;
  void Paint(cairo_t* context) const;

  friend bool operator==(const CairoPrimitive&, const CairoPrimitive&) = default;
};

// A colour as the two APIs give it: straight channels, 0..1.
struct SolidColor {
  double red = 0;
  double green = 0;
  double blue = 0;
  double alpha = 1;

  void SetSource(cairo_t* context) const {
    cairo_set_source_rgba(context, red, green, blue, alpha);
  }
  // The premultiplied 0xAARRGGBB pixel of this colour over nothing.
  uint32_t Premultiplied() const;
};

}  // namespace velmorant
