#pragma once

#include <windows.h>

#include <map>
#include <memory>
#include <mutex>

#include "app/ports/bitmap_factory.h"
#include "platform/win32/win32_handles.h"

namespace velmorant {

// A top-down 32-bit DIB section selected into its own memory DC: GDI, GDI+,
// Direct2D and UpdateLayeredWindow draw on the DC, the core reads and writes
// the bits directly.
class DibSection final : public OwnedBitmap {
 public:
  explicit DibSection(int32_t side);
  ~DibSection() override;
  DibSection(const DibSection&) = delete;
  DibSection& operator=(const DibSection&) = delete;

  PixelBitmap View() const override { return view_; }
  HDC Dc() const { return dc_.Get(); }

 private:
  UniqueDc dc_;
  UniqueBitmap bitmap_;
  HGDIOBJ previous_ = nullptr;
  PixelBitmap view_;
};

// The DC behind a bitmap's pixels; null when the pixels are not a live DIB
// section of this program.
HDC DcOf(const PixelBitmap& bitmap);

class Win32BitmapFactory final : public BitmapFactory {
 public:
  std::shared_ptr<OwnedBitmap> Create(int32_t side) override;
};

}  // namespace velmorant
