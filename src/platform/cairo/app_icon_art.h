#pragma once

#include <cstdint>

#include "platform/cairo/cairo_bitmap.h"

namespace velmorant {

enum class IconArt { App, Maker };

// The application's icon (the clock itself at ten past ten) or the maker's
// mark, drawn at `size` pixels. The build writes them as files; a program
// that finds none of those draws them itself. Throws std::runtime_error when
// cairo cannot allocate the pixels.
CairoBitmap DrawIcon(int32_t size, IconArt art);

}  // namespace velmorant
