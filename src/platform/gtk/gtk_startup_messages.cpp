#include "platform/gtk/gtk_startup_messages.h"

#include <gtk/gtk.h>

#include "platform/gtk/gtk_text.h"

namespace velmorant {

void GtkStartupMessages::ShowError(std::u16string_view caption, std::u16string_view text) {
  GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR,
                                             GTK_BUTTONS_OK, "%s", GtkText(text).c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), GtkText(caption).c_str());
  gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
  gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
  gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
}

}  // namespace velmorant
