/*
 * Makes pixel memory that GDI and the core share. DibSection goes from DC to bitmap to selection
 * and sets view_ last, so a failure at any step leaves the view empty; the factory takes an empty
 * view as failure and returns null.
 */
#include "platform/win32/win32_bitmaps.h"

namespace velmorant {

UniqueBitmap CreateTopDownDib(HDC dc, int32_t width, int32_t height, void** bits) {
  *bits = nullptr;
  // A negative height would turn positive below and put the rows bottom-up.
  if (width <= 0 || height <= 0) return UniqueBitmap();
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down: row 0 first, as PixelBitmap reads it
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  UniqueBitmap bitmap(::CreateDIBSection(dc, &info, DIB_RGB_COLORS, bits, nullptr, 0));
  // The caller gets both a bitmap and its memory, or neither.
  if (!bitmap || *bits == nullptr) {
    *bits = nullptr;
    return UniqueBitmap();
  }
  return bitmap;
}

DibSection::DibSection(int32_t side) {
  if (side <= 0) return;
  dc_.Reset(::CreateCompatibleDC(nullptr));
  if (!dc_) return;
  void* bits = nullptr;
  bitmap_ = CreateTopDownDib(dc_.Get(), side, side, &bits);
  if (!bitmap_) return;
  selected_.emplace(dc_.Get(), bitmap_.Get());
  if (!selected_->Ok()) return;
  // A new DIB section is all zero: fully transparent.
  view_ = PixelBitmap(static_cast<uint8_t*>(bits), side, side * 4, dc_.Get());
}

std::shared_ptr<OwnedBitmap> Win32BitmapFactory::Create(int32_t side) {
  auto bitmap = std::make_shared<DibSection>(side);
  if (bitmap->View().Empty()) return nullptr;
  return bitmap;
}

}  // namespace velmorant
