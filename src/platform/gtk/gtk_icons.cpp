#include "platform/gtk/gtk_icons.h"

#include <gtk/gtk.h>

#include <string>

#include "platform/posix/executable_path.h"

namespace velmorant {
namespace {

std::string ProgramFolder() {
  const std::string program = ExecutablePath();
  const size_t slash = program.rfind('/');
  return slash == std::string::npos ? "." : program.substr(0, slash);
}

PixbufPtr Load(const char* name, int size) {
  GtkIconTheme* theme = gtk_icon_theme_get_default();
  if (GdkPixbuf* themed = gtk_icon_theme_load_icon(theme, name, size,
                                                   GTK_ICON_LOOKUP_FORCE_SIZE, nullptr)) {
    return PixbufPtr(themed);
  }
  const std::string beside =
      ProgramFolder() + "/icons/" + name + "-" + std::to_string(size) + ".png";
  return PixbufPtr(gdk_pixbuf_new_from_file(beside.c_str(), nullptr));
}

}  // namespace

PixbufPtr LoadAppIcon(int size) { return Load("velmorant", size); }

PixbufPtr LoadMakerIcon(int size) { return Load("brontavellicor", size); }

}  // namespace velmorant
