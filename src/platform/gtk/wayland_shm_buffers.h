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
// lacks, damages only those that changed, and makes no new memory until the
// dial's size changes; the compositor has nothing to answer, so a tick wakes
// the clock once. GTK 3 would make, fault in, fill and send the compositor a
// whole new buffer for every tick, and wait for its frame callback.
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
  // device pixels square at `scale`, faded by `alpha`. False when the last
  // frame went up too short a time ago, or memory could not be had: the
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
  // The buffer last attached, and when.
  Buffer* attached_ = nullptr;
  gint64 attached_at_ = 0;
};

}  // namespace velmorant
