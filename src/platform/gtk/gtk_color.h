#pragma once

#include <gdk/gdk.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "render/face_settings.h"

namespace velmorant {

// ColorRef keeps red in the low byte; GdkRGBA has channels from 0 to 1.
inline GdkRGBA ToGdkRgba(ColorRef color) {
  return GdkRGBA{RedOf(color) / 255.0, GreenOf(color) / 255.0, BlueOf(color) / 255.0, 1.0};
}

// The colour chooser may hand back any fraction; alpha is dropped.
inline ColorRef FromGdkRgba(const GdkRGBA& rgba) {
  const auto channel = [](double value) {
    return static_cast<ColorRef>(std::lround(std::clamp(value, 0.0, 1.0) * 255.0));
  };
  return channel(rgba.red) | channel(rgba.green) << 8 | channel(rgba.blue) << 16;
}

// "#rrggbb" for a style sheet.
inline std::string CssColor(ColorRef color) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", RedOf(color), GreenOf(color), BlueOf(color));
  return text;
}

}  // namespace velmorant
