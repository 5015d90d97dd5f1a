#pragma once

#include <memory>
#include <string>

#include "app/ports/bitmap_factory.h"
#include "render/clock_model.h"

namespace velmorant {

enum class PointerCursor { Hand, SizeAll };

// One presentation of the finished frame: the window takes this place and
// size, shows the top-left Fw x Fw square of the frame with its per-pixel
// alpha scaled by total_alpha / 255, all in one step.
// The window may keep `frame` to repaint from later; sharing it keeps the
// memory alive until the next presentation replaces it.
struct Presentation {
  WindowPlacement placement;
  std::shared_ptr<const OwnedBitmap> frame;  // null: nothing to show
  int32_t total_alpha = 255;
  // What changed in the frame since the last presentation; a desktop that
  // can repaint part of a window repaints only this.
  FrameChanges changes;
};

// The clock's borderless, square, per-pixel-transparent window.
class ClockWindow {
 public:
  virtual ~ClockWindow() = default;
  virtual void MakeLayered() = 0;
  virtual void SetCaption(std::u16string_view caption) = 0;
  virtual void Show() = 0;
  virtual void Hide() = 0;
  virtual bool IsVisible() const = 0;
  virtual void SetStayOnTop(bool on_top) = 0;
  virtual bool IsStayOnTop() const = 0;
  virtual void SetCursor(PointerCursor cursor) = 0;
  // The hover hint; empty shows none.
  virtual void SetHint(std::u16string_view hint) = 0;
  // The one presentation call (UpdateLayeredWindow on Windows). When the
  // system itself later moves or sizes the window, the desktop layer tells
  // the clock through MainForm::WMWindowPosChanged.
  virtual void Present(const Presentation& presentation) = 0;
  virtual void SetForeground() = 0;
  // Ends the program: the window closes and the message loop returns.
  virtual void Close() = 0;
};

}  // namespace velmorant
