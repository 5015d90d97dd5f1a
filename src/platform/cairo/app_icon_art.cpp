/*
 * Paints either icon in a fixed square of 256 units and lets the context's scale fit it to the
 * size asked for. DrawIcon allocates the bitmap, wraps its pixels in a second surface and passes a
 * scaled context to DrawDial or DrawMaker. The dial is rendered as a full-size bitmap first and
 * resampled, while the mark is drawn as vector shapes.
 */
#include "platform/cairo/app_icon_art.h"

#include <cmath>
#include <stdexcept>

#include "platform/cairo/cairo_handles.h"
#include "platform/cairo/offscreen_dial.h"

namespace velmorant {
namespace {

constexpr int32_t kMasterSide = 256;

// The application icon is the clock itself at ten past ten, drawn large with
// a fuller back face and scaled down, so small sizes stay smooth.
void DrawDial(cairo_t* cr) {
  FixedClock clock(LocalDateTime::FromParts(2024, 6, 4, 10, 8, 36));
  OffscreenDial dial(kMasterSide, clock, BackendKind::GdiPlus);
  dial.Model().settings.SetBackLevel(3);
  dial.RenderShown();
  const PixelBitmap& frame = dial.Model().FrameBitmap;
  CairoSurfacePtr source = WrapPixels(frame.Pixels(), kMasterSide, kMasterSide, frame.Stride());
  if (!source) throw std::runtime_error("could not draw the dial");
  cairo_set_source_surface(cr, source.get(), 0, 0);
  // The filter belongs to the pattern that cairo_set_source_surface has just installed, so setting
  // it before that call would not affect this paint.
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BEST);
  cairo_paint(cr);
}

// The maker's mark: a rounded square with a bold "B" of two bowls and a stem.
void DrawMaker(cairo_t* cr) {
  const double s = kMasterSide;
  const double r = s * 0.18;
  cairo_new_sub_path(cr);
  // Angles grow clockwise because y points down; the arcs start at the top right corner and cairo
  // joins them with the straight sides.
  cairo_arc(cr, s - r, r, r, -M_PI / 2, 0);
  cairo_arc(cr, s - r, s - r, r, 0, M_PI / 2);
  cairo_arc(cr, r, s - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, r, r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
  cairo_set_source_rgb(cr, 0.50, 0.0, 0.50);
  cairo_fill(cr);

  cairo_set_source_rgb(cr, 1.0, 0.98, 0.94);
  cairo_set_line_width(cr, s * 0.1);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  const double left = s * 0.32, top = s * 0.22, middle = s * 0.5, bottom = s * 0.78;
  cairo_move_to(cr, left, top);
  cairo_line_to(cr, left, bottom);
  cairo_stroke(cr);
  cairo_move_to(cr, left, top);
  cairo_line_to(cr, s * 0.52, top);
  // The upper bowl reaches 0.52 + 0.14 = 0.66 of the side and the lower 0.56 + 0.14 = 0.70, before
  // half the line width is added.
  cairo_arc(cr, s * 0.52, (top + middle) / 2, (middle - top) / 2, -M_PI / 2, M_PI / 2);
  cairo_line_to(cr, left, middle);
  cairo_move_to(cr, left, middle);
  cairo_line_to(cr, s * 0.56, middle);
  cairo_arc(cr, s * 0.56, (middle + bottom) / 2, (bottom - middle) / 2, -M_PI / 2, M_PI / 2);
  cairo_line_to(cr, left, bottom);
  cairo_stroke(cr);
}

}  // namespace

CairoBitmap DrawIcon(int32_t size, IconArt art) {
  CairoBitmap icon(size);
  const PixelBitmap view = icon.View();
  CairoSurfacePtr surface = WrapPixels(view.Pixels(), size, size, view.Stride());
  if (!surface) throw std::runtime_error("could not allocate the icon");
  {
    // This block ends the context's life before the surface is flushed; at size 32 its scale is 32
    // / 256 = 0.125.
    CairoContextPtr cr(cairo_create(surface.get()));
    cairo_scale(cr.get(), static_cast<double>(size) / kMasterSide,
                static_cast<double>(size) / kMasterSide);
    if (art == IconArt::Maker) {
      DrawMaker(cr.get());
    } else {
      DrawDial(cr.get());
    }
  }
  cairo_surface_flush(surface.get());
  return icon;
}

}  // namespace velmorant
