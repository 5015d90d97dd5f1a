#include "platform/gtk/gtk_icons.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <malloc.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/cairo/app_icon_art.h"
#include "platform/cairo/cairo_handles.h"
#include "platform/gtk/gtk_object_ptr.h"
#include "platform/posix/executable_path.h"

namespace velmorant {
namespace {

// The sizes the build draws and installs (VELMORANT_ICON_SIZES).
constexpr int kAppIconSizes[] = {16, 24, 32, 48, 64, 128, 256};

std::string ProgramFolder() {
  const std::string program = ExecutablePath();
  const size_t slash = program.rfind('/');
  return slash == std::string::npos ? "." : program.substr(0, slash);
}

// Our icons are PNG files, read as such: a file whose type is left to guess
// maps the shared MIME database into the program for good.
PixbufPtr ReadPng(const std::string& path) {
  gchar* contents = nullptr;
  gsize length = 0;
  if (!g_file_get_contents(path.c_str(), &contents, &length, nullptr)) return nullptr;
  const std::unique_ptr<gchar, decltype(&g_free)> bytes(contents, g_free);
  const auto loader =
      GObjectPtr<GdkPixbufLoader>::Adopt(gdk_pixbuf_loader_new_with_type("png", nullptr));
  if (!loader) return nullptr;
  const bool read =
      gdk_pixbuf_loader_write(loader.Get(), reinterpret_cast<const guchar*>(bytes.get()), length,
                              nullptr) != FALSE;
  if (gdk_pixbuf_loader_close(loader.Get(), nullptr) == FALSE || !read) return nullptr;
  GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader.Get());
  return PixbufPtr(pixbuf != nullptr ? GDK_PIXBUF(g_object_ref(pixbuf)) : nullptr);
}

// Our files are read directly: the icon theme, once loaded, keeps its index
// and caches of every theme folder in memory for as long as the program runs.
// Looked for beside the program (the build's copy), then in the data folder
// beside its prefix (a relocated install), then in the one the package
// installs into (a copy of the program run from elsewhere). Empty when none
// has it.
std::string OwnFile(const char* name, int size) {
  const std::string folder = ProgramFolder();
  const std::string pixels = std::to_string(size);
  const std::string themed = "/icons/hicolor/" + pixels + "x" + pixels + "/apps/" + name + ".png";
  for (const std::string& path : {folder + "/icons/" + name + "-" + pixels + ".png",
                                  folder + "/../share" + themed,
                                  std::string(VELMORANT_DATA_DIR) + themed}) {
    if (g_file_test(path.c_str(), G_FILE_TEST_IS_REGULAR)) return path;
  }
  return {};
}

PixbufPtr LoadOwnFile(const char* name, int size) {
  const std::string path = OwnFile(name, size);
  return path.empty() ? nullptr : ReadPng(path);
}

// The last resort, which cannot miss: the icon drawn now by the renderer
// that made the files.
PixbufPtr Drawn(IconArt art, int size) {
  try {
    const CairoBitmap bitmap = DrawIcon(size, art);
    const PixelBitmap view = bitmap.View();
    const CairoSurfacePtr surface = WrapPixels(view.Pixels(), size, size, view.Stride());
    if (!surface) return nullptr;
    return PixbufPtr(gdk_pixbuf_get_from_surface(surface.get(), 0, 0, size, size));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "velmorant: cannot draw an icon: %s\n", e.what());
    return nullptr;
  }
}

PixbufPtr Load(const char* name, IconArt art, int size) {
  if (PixbufPtr own = LoadOwnFile(name, size)) return own;
  if (PixbufPtr themed = PixbufPtr(gtk_icon_theme_load_icon(
          gtk_icon_theme_get_default(), name, size, GTK_ICON_LOOKUP_FORCE_SIZE, nullptr))) {
    return themed;
  }
  return Drawn(art, size);
}

// The window icons in each size, our files or, failing those, drawn: a
// window manager would otherwise show its generic icon.
std::vector<PixbufPtr> AppIcons() {
  std::vector<PixbufPtr> icons;
  for (int size : kAppIconSizes) {
    PixbufPtr icon = LoadOwnFile("velmorant", size);
    if (!icon && size <= 128) icon = Drawn(IconArt::App, size);
    if (icon) icons.push_back(std::move(icon));
  }
  return icons;
}

// The icons as _NET_WM_ICON, which is what window managers, task bars and
// switchers read. GDK's own icon list would also make the legacy WM_HINTS
// pixmap, uploading it through a shared-memory pool that cairo keeps, some
// 4 MB of address space and half a megabyte resident, for good.
void SetNetWmIcon(GdkWindow* surface, const std::vector<PixbufPtr>& icons) {
  if (!GDK_IS_X11_WINDOW(surface)) return;
  // Format 32 property data is an array of longs on the client side.
  std::vector<unsigned long> data;
  for (const PixbufPtr& icon : icons) {
    GdkPixbuf* pixbuf = icon.get();
    const int width = gdk_pixbuf_get_width(pixbuf);
    const int height = gdk_pixbuf_get_height(pixbuf);
    const int channels = gdk_pixbuf_get_n_channels(pixbuf);
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    if (gdk_pixbuf_get_bits_per_sample(pixbuf) != 8 || channels < 3) continue;
    const guchar* pixels = gdk_pixbuf_read_pixels(pixbuf);
    data.push_back(static_cast<unsigned long>(width));
    data.push_back(static_cast<unsigned long>(height));
    for (int y = 0; y < height; ++y) {
      const guchar* p = pixels + static_cast<ptrdiff_t>(y) * stride;
      for (int x = 0; x < width; ++x, p += channels) {
        const unsigned long alpha = channels == 4 ? p[3] : 0xff;
        data.push_back(alpha << 24 | static_cast<unsigned long>(p[0]) << 16 |
                       static_cast<unsigned long>(p[1]) << 8 | p[2]);
      }
    }
  }
  if (data.empty()) return;
  GdkDisplay* display = gdk_window_get_display(surface);
  XChangeProperty(GDK_DISPLAY_XDISPLAY(display), GDK_WINDOW_XID(surface),
                  gdk_x11_get_xatom_by_name_for_display(display, "_NET_WM_ICON"), XA_CARDINAL, 32,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(data.data()),
                  static_cast<int>(data.size()));
}

// A default icon list would keep every size's pixbuf, some 360 KB, for the
// program's life. A window needs them only while its icon property is
// written, so each toplevel gets them as it maps (before the window manager
// sees it), and they go at once; GTK does the same with a themed icon.
gboolean GiveIconOnMap(GSignalInvocationHint*, guint, const GValue* params, gpointer) {
  auto* widget = static_cast<GtkWidget*>(g_value_get_object(&params[0]));
  if (!GTK_IS_WINDOW(widget)) return TRUE;
  GtkWindow* window = GTK_WINDOW(widget);
  GdkWindow* surface = gtk_widget_get_window(widget);
  // Popups get no icon; one that a window set for itself stands.
  if (surface == nullptr || gtk_window_get_window_type(window) == GTK_WINDOW_POPUP ||
      gtk_window_get_icon(window) != nullptr || gtk_window_get_icon_name(window) != nullptr) {
    return TRUE;
  }
  // Once for each X window: a window realized again has a new one, bare.
  constexpr const char* kGiven = "velmorant-icon-given";
  if (g_object_get_data(G_OBJECT(surface), kGiven) != nullptr) return TRUE;
  g_object_set_data(G_OBJECT(surface), kGiven, GINT_TO_POINTER(1));
  SetNetWmIcon(surface, AppIcons());
  // Freeing the large sizes and the property built from them raises glibc's
  // trim threshold: the heap would keep about a megabyte it no longer uses.
  malloc_trim(0);
  return TRUE;  // stays for the next window
}

}  // namespace

PixbufPtr LoadAppIcon(int size) { return Load("velmorant", IconArt::App, size); }

PixbufPtr LoadMakerIcon(int size) { return Load("brontavellicor", IconArt::Maker, size); }

void SetDefaultWindowIcon() {
  bool own = false;
  for (int size : kAppIconSizes) own = own || !OwnFile("velmorant", size).empty();
  if (!own && gtk_icon_theme_has_icon(gtk_icon_theme_get_default(), "velmorant")) {
    gtk_window_set_default_icon_name("velmorant");
    return;
  }
  gpointer widget_class = g_type_class_ref(GTK_TYPE_WIDGET);
  g_signal_add_emission_hook(g_signal_lookup("map", GTK_TYPE_WIDGET), 0, GiveIconOnMap, nullptr,
                             nullptr);
  g_type_class_unref(widget_class);
}

}  // namespace velmorant
