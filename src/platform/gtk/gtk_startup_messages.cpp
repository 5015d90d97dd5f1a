/*
 * Builds an error dialog around a sign painted in memory, then blocks the caller in a nested main
 * loop until the user answers, so GTK must be initialised first.
 */
#include "platform/gtk/gtk_startup_messages.h"

#include <gtk/gtk.h>

#include <cmath>

#include "platform/cairo/cairo_handles.h"
#include "platform/gtk/gtk_icons.h"
#include "platform/gtk/gtk_text.h"

namespace velmorant {
namespace {

// GTK 3's message dialogs show no icon of their own, and an icon theme may be
// missing: the error sign is drawn here, a white cross on a red disc.
PixbufPtr ErrorSign(int size) {
  CairoSurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size));
  {
    // The inner scope ends the context's life before the surface's pixels are copied out.
    CairoContextPtr cr(cairo_create(surface.get()));
    const double c = size / 2.0;
    cairo_arc(cr.get(), c, c, c - 1, 0, 2 * M_PI);
    cairo_set_source_rgb(cr.get(), 0.80, 0.10, 0.10);
    cairo_fill(cr.get());
    cairo_set_source_rgb(cr.get(), 1, 1, 1);
    cairo_set_line_width(cr.get(), size / 8.0);
    cairo_set_line_cap(cr.get(), CAIRO_LINE_CAP_ROUND);
    // Half the cross's extent: at size 40 the centre is 20 and d is 8.8, so the strokes run from
    // 11.2 to 28.8. With the round caps of a 5-pixel line they reach about 15 from the centre,
    // inside the disc's radius of 19.
    const double d = size * 0.22;
    cairo_move_to(cr.get(), c - d, c - d);
    cairo_line_to(cr.get(), c + d, c + d);
    cairo_move_to(cr.get(), c + d, c - d);
    cairo_line_to(cr.get(), c - d, c + d);
    cairo_stroke(cr.get());
  }
  return PixbufPtr(gdk_pixbuf_get_from_surface(surface.get(), 0, 0, size, size));
}

}  // namespace

void GtkStartupMessages::ShowError(std::u16string_view caption, std::u16string_view text) {
  GtkWidget* dialog = gtk_dialog_new_with_buttons(GtkText(caption).c_str(), nullptr,
                                                  GTK_DIALOG_MODAL, "_OK", GTK_RESPONSE_OK,
                                                  nullptr);
  gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
  gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
  gtk_window_set_resizable(GTK_WINDOW(dialog), FALSE);
  GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 16);
  gtk_container_set_border_width(GTK_CONTAINER(row), 16);
  const PixbufPtr sign = ErrorSign(40);
  gtk_box_pack_start(GTK_BOX(row), gtk_image_new_from_pixbuf(sign.get()), FALSE, FALSE, 0);
  GtkWidget* label = gtk_label_new(GtkText(text).c_str());
  gtk_label_set_xalign(GTK_LABEL(label), 0);
  gtk_box_pack_start(GTK_BOX(row), label, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(dialog))), row, TRUE, TRUE,
                     0);
  gtk_widget_show_all(dialog);
  // Returns on OK and equally when the dialog is closed; the response is ignored, as there is
  // nothing to choose. The dialog outlives the run, so it must be destroyed here, which takes the
  // packed widgets with it.
  gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
}

}  // namespace velmorant
