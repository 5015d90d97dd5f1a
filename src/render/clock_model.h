#pragma once

#include <array>
#include <cstdint>

#include "render/dial_geometry.h"
#include "render/face_settings.h"
#include "render/pixel_bitmap.h"

namespace velmorant {

// The window's place and size on the screen; the window is square (Fw == Fh).
struct WindowPlacement {
  int32_t Fx = 0;
  int32_t Fy = 0;
  int32_t Fw = 0;
  int32_t Fh = 0;
  friend bool operator==(const WindowPlacement&, const WindowPlacement&) = default;
};

// The time the finished frame shows; Hour is 0..11.
struct ShownTime {
  int32_t Hour = 0;
  int32_t Minute = 0;
  int32_t Second = 0;
  friend bool operator==(const ShownTime&, const ShownTime&) = default;
};

// Which part of FrameBitmap changed since it was last presented, so that a
// desktop that can repaint part of a window does so.
class FrameChanges {
 public:
  void MarkAll() { all_ = true; }
  void Mark(PixelRect rect) {
    if (all_ || rect.width <= 0 || rect.height <= 0) return;
    if (count_ == rects_.size()) {
      all_ = true;
      return;
    }
    rects_[count_++] = rect;
  }
  bool All() const { return all_; }
  bool None() const { return !all_ && count_ == 0; }
  const PixelRect* begin() const { return rects_.data(); }
  const PixelRect* end() const { return rects_.data() + count_; }
  void Reset() {
    all_ = false;
    count_ = 0;
  }

 private:
  std::array<PixelRect, 8> rects_{};
  size_t count_ = 0;
  bool all_ = false;
};

// The state the shell, the renderers, the presentation and the Face dialog
// share for the whole run. The bitmaps are views of memory the desktop layer
// allocates, as large as the smaller screen dimension; only their top-left
// Fw x Fh square is used.
struct ClockModel {
  FaceSettings settings;
  WindowPlacement placement;
  ShownTime shown;
  DialGeometry geometry;
  PixelBitmap FaceBitmap;
  PixelBitmap FrameBitmap;
  FrameChanges frame_changes;
};

}  // namespace velmorant
