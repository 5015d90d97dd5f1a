#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <memory>

namespace velmorant {

struct PixbufDeleter {
  void operator()(GdkPixbuf* pixbuf) const { g_object_unref(pixbuf); }
};
using PixbufPtr = std::unique_ptr<GdkPixbuf, PixbufDeleter>;

// The application's icon and the maker's icon at `size` pixels: from the
// installed icon theme, else from the icons built beside the program. Null
// when neither has them.
PixbufPtr LoadAppIcon(int size);
PixbufPtr LoadMakerIcon(int size);

}  // namespace velmorant
