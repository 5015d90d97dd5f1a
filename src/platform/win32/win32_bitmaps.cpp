#include "platform/win32/win32_bitmaps.h"

namespace velmorant {
namespace {

// The renderers name bitmaps by their pixel views; this finds the DC again.
// One user-interface thread draws, but tests make bitmaps from several.
std::mutex live_mutex;
std::map<const uint8_t*, HDC>& LiveDibs() {
  static std::map<const uint8_t*, HDC> live;
  return live;
}

}  // namespace

DibSection::DibSection(int32_t side) {
  if (side <= 0) return;
  dc_.Reset(::CreateCompatibleDC(nullptr));
  if (!dc_) return;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = side;
  info.bmiHeader.biHeight = -side;  // top-down: row 0 first, as PixelBitmap reads it
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  bitmap_.Reset(::CreateDIBSection(dc_.Get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!bitmap_ || bits == nullptr) return;
  previous_ = ::SelectObject(dc_.Get(), bitmap_.Get());
  if (previous_ == nullptr || previous_ == HGDI_ERROR) return;
  // A new DIB section is all zero: fully transparent.
  view_ = PixelBitmap(static_cast<uint8_t*>(bits), side, side * 4);
  const std::lock_guard lock(live_mutex);
  LiveDibs()[view_.Pixels()] = dc_.Get();
}

DibSection::~DibSection() {
  if (!view_.Empty()) {
    const std::lock_guard lock(live_mutex);
    LiveDibs().erase(view_.Pixels());
  }
  // The bitmap leaves the DC before either is deleted.
  if (previous_ != nullptr && previous_ != HGDI_ERROR) ::SelectObject(dc_.Get(), previous_);
}

HDC DcOf(const PixelBitmap& bitmap) {
  if (bitmap.Empty()) return nullptr;
  const std::lock_guard lock(live_mutex);
  const auto found = LiveDibs().find(bitmap.Pixels());
  return found == LiveDibs().end() ? nullptr : found->second;
}

std::shared_ptr<OwnedBitmap> Win32BitmapFactory::Create(int32_t side) {
  auto bitmap = std::make_shared<DibSection>(side);
  if (bitmap->View().Empty()) return nullptr;
  return bitmap;
}

}  // namespace velmorant
