#pragma once

#include <gdk/gdk.h>

#include <array>
#include <cstdint>
#include <memory>

#include "render/clock_model.h"

struct wl_surface;

namespace velmorant {

// Two frames in memory shared with the compositor, attached to the clock's
// surface in turn. A tick copies into the free one only the rectangles it
// lacks, damages only those that changed, and allocates nothing until the
// dial's size changes. GTK 3 would make, fault in, fill and send the
// compositor a whole new buffer for every tick.
class WaylandShmBuffers {
 public:
  // Null when the display offers no shared memory (it always should).
  static std::unique_ptr<WaylandShmBuffers> Create(GdkDisplay* display);
  struct Connection;
  explicit WaylandShmBuffers(std::unique_ptr<Connection> connection);
  ~WaylandShmBuffers();
  WaylandShmBuffers(const WaylandShmBuffers&) = delete;
  WaylandShmBuffers& operator=(const WaylandShmBuffers&) = delete;

  // Shows the frame's `changes` on `surface`, whose buffers are `side`
  // device pixels square at `scale`, faded by `alpha`. False when both
  // buffers are still the compositor's or memory could not be had: the
  // caller then shows the frame another way, and the buffers remember what
  // they missed.
  bool Present(wl_surface* surface, int scale, const PixelBitmap& frame, int32_t side,
               uint32_t alpha, const FrameChanges& changes);
  // The frame's `changes` reached the screen another way.
  void Missed(const FrameChanges& changes);

  struct Buffer;

 private:
  bool Allocate(int32_t side);
  Buffer* FreeBuffer();

  std::unique_ptr<Connection> connection_;
  std::array<std::unique_ptr<Buffer>, 2> buffers_;
  struct Memory;
  std::unique_ptr<Memory> memory_;
  int32_t side_ = 0;
};

}  // namespace velmorant
