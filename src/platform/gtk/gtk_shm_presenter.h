#pragma once

#include <gtk/gtk.h>

#include <cstdint>
#include <memory>

#include "platform/gtk/faded_copy.h"
#include "render/clock_model.h"

namespace velmorant {

// Puts the rectangles a tick changed straight onto the clock's X11 window
// from a shared-memory image: one batch of requests, no reply, and nothing
// that wakes the program again. GDK's drawing frame would send a dozen
// requests and a fence event back to the program for every tick.
class ShmPresenter {
 public:
  struct Segment;

  // Memory for a dial of `side`. Null when the window's display cannot share
  // memory with the program (a remote display) or its pixels are not laid
  // out as the frame's.
  static std::unique_ptr<ShmPresenter> Create(GdkWindow* window, int32_t side);
  ShmPresenter(GdkWindow* window, int32_t side, std::unique_ptr<Segment> segment);
  ~ShmPresenter();
  ShmPresenter(const ShmPresenter&) = delete;
  ShmPresenter& operator=(const ShmPresenter&) = delete;

  GdkWindow* Window() const { return window_; }
  // The largest dial the memory holds.
  int32_t Capacity() const { return capacity_; }
  // Copies the rectangles of `frame`, a dial of `side` (at most Capacity()),
  // faded by `alpha`, to the window.
  void Put(const PixelBitmap& frame, int32_t side, uint32_t alpha, const FrameChanges& changes);

 private:
  GdkWindow* window_;
  int32_t capacity_;
  std::unique_ptr<Segment> segment_;
};

}  // namespace velmorant
