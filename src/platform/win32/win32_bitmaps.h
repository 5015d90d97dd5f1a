#pragma once

#include <windows.h>

#include <memory>
#include <optional>

#include "app/ports/bitmap_factory.h"
#include "platform/win32/win32_handles.h"

namespace velmorant {

// A top-down 32-bit DIB section of `width` x `height`, compatible with `dc`
// (null: the screen); `bits` receives its memory. The one layout every part
// of this layer draws in: row 0 first, B, G, R, A bytes.
UniqueBitmap CreateTopDownDib(HDC dc, int32_t width, int32_t height, void** bits);

// A top-down 32-bit DIB section selected into its own memory DC: GDI, GDI+,
// Direct2D and UpdateLayeredWindow draw on the DC, the core reads and writes
// the bits directly. Its view carries the DC as its native handle.
class DibSection final : public OwnedBitmap {
 public:
  explicit DibSection(int32_t side);
  DibSection(const DibSection&) = delete;
  DibSection& operator=(const DibSection&) = delete;

  PixelBitmap View() const override { return view_; }
  HDC Dc() const { return dc_.Get(); }

 private:
  UniqueDc dc_;
  UniqueBitmap bitmap_;
  // Declared after both, so the bitmap leaves the DC before either is deleted.
  std::optional<SelectedObject> selected_;
  PixelBitmap view_;
};

// The DC behind a bitmap's pixels; null when the view did not come from a
// DibSection.
inline HDC DcOf(const PixelBitmap& bitmap) {
  return bitmap.Empty() ? nullptr : static_cast<HDC>(bitmap.Native());
}

class Win32BitmapFactory final : public BitmapFactory {
 public:
  std::shared_ptr<OwnedBitmap> Create(int32_t side) override;
};

}  // namespace velmorant
