#pragma once

#include <cstdint>

#include "render/rounding.h"

namespace velmorant {

// The dialogs are laid out in pixels at this density.
inline constexpr int32_t kDesignPixelsPerInch = 96;

// A design-pixel length at the screen's density, to the nearest pixel.
constexpr int32_t ScaleForDpi(int32_t design_pixels, int32_t pixels_per_inch) {
  return Round(static_cast<double>(int64_t{design_pixels} * pixels_per_inch) /
               kDesignPixelsPerInch);
}

// A control's place: left, top, width, height.
struct ControlRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t width = 0;
  int32_t height = 0;
  friend bool operator==(const ControlRect&, const ControlRect&) = default;
};

constexpr ControlRect ScaleForDpi(ControlRect design, int32_t pixels_per_inch) {
  return {ScaleForDpi(design.left, pixels_per_inch), ScaleForDpi(design.top, pixels_per_inch),
          ScaleForDpi(design.width, pixels_per_inch), ScaleForDpi(design.height, pixels_per_inch)};
}

}  // namespace velmorant
