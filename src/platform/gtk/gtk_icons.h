#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <memory>

namespace velmorant {

struct PixbufDeleter {
  void operator()(GdkPixbuf* pixbuf) const { g_object_unref(pixbuf); }
};
using PixbufPtr = std::unique_ptr<GdkPixbuf, PixbufDeleter>;

// The application's icon and the maker's icon at `size` pixels: read from the
// program's own files (built beside it, or installed into the hicolor theme
// under the same prefix), else from the icon theme. Null when none has them.
PixbufPtr LoadAppIcon(int size);
PixbufPtr LoadMakerIcon(int size);

// Gives every window of ours the application's icon, in each size built.
// Called once, before the windows show.
void SetDefaultWindowIcon();

}  // namespace velmorant
