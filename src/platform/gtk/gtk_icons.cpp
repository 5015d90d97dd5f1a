#include "platform/gtk/gtk_icons.h"

#include <gtk/gtk.h>
#include <unistd.h>

#include <string>

namespace velmorant {
namespace {

std::string ProgramFolder() {
  char path[4096];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return ".";
  const std::string program(path, static_cast<size_t>(length));
  return program.substr(0, program.rfind('/'));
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
