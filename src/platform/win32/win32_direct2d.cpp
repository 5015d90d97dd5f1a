#include "platform/win32/win32_direct2d.h"

#include <algorithm>

#include "platform/win32/win32_bitmaps.h"
#include "platform/win32/win32_raster.h"

namespace velmorant {
namespace {

using CreateFactoryFn = HRESULT(WINAPI*)(D2D1_FACTORY_TYPE, REFIID, const D2D1_FACTORY_OPTIONS*,
                                         void**);

CreateFactoryFn FindCreateFactory(HMODULE library) {
  if (library == nullptr) return nullptr;
  return reinterpret_cast<CreateFactoryFn>(
      reinterpret_cast<void*>(::GetProcAddress(library, "D2D1CreateFactory")));
}

HRESULT CreateFactory(CreateFactoryFn create, Microsoft::WRL::ComPtr<ID2D1Factory>& factory) {
  const D2D1_FACTORY_OPTIONS options{D2D1_DEBUG_LEVEL_NONE};
  return create(D2D1_FACTORY_TYPE_SINGLE_THREADED, __uuidof(ID2D1Factory), &options,
                reinterpret_cast<void**>(factory.ReleaseAndGetAddressOf()));
}

D2D1_COLOR_F Opaque(ColorRef color) {
  return {RedOf(color) / 255.0f, GreenOf(color) / 255.0f, BlueOf(color) / 255.0f, 1.0f};
}

}  // namespace

bool Win32Direct2D::Supported() {
  const UniqueModule library(::LoadLibraryW(L"d2d1.dll"));
  const CreateFactoryFn create = FindCreateFactory(library.Get());
  if (create == nullptr) return false;
  Microsoft::WRL::ComPtr<ID2D1Factory> factory;
  return SUCCEEDED(CreateFactory(create, factory));
}

void Win32Direct2D::BitBlt(const PixelBitmap& target, PixelRect rect, const PixelBitmap* source,
                           RasterOp op) {
  GdiBitBlt(target, rect, source, op);
}

// Device pixels are the canvas's units: the target works at 96 dpi whatever
// the screen's.
bool Win32Direct2D::MakeTarget() {
  if (target_) return true;
  if (!factory_) {
    if (!library_) library_.Reset(::LoadLibraryW(L"d2d1.dll"));
    const CreateFactoryFn create = FindCreateFactory(library_.Get());
    if (create == nullptr || FAILED(CreateFactory(create, factory_))) return false;
  }
  const D2D1_RENDER_TARGET_PROPERTIES properties{
      D2D1_RENDER_TARGET_TYPE_DEFAULT,
      {DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED},
      96.0f,
      96.0f,
      D2D1_RENDER_TARGET_USAGE_GDI_COMPATIBLE,
      D2D1_FEATURE_LEVEL_DEFAULT};
  if (FAILED(factory_->CreateDCRenderTarget(&properties, target_.GetAddressOf()))) return false;
  const D2D1_COLOR_F white{1.0f, 1.0f, 1.0f, 1.0f};
  if (FAILED(target_->CreateSolidColorBrush(white, pen_.GetAddressOf())) ||
      FAILED(target_->CreateSolidColorBrush(white, brush_.GetAddressOf()))) {
    target_.Reset();
    return false;
  }
  reseed_ = !TargetKeepsDcPixels();
  return true;
}

// An empty pass over a known pixel shows whether the target draws over what
// the DC holds.
bool Win32Direct2D::TargetKeepsDcPixels() {
  const DibSection probe(2);
  if (probe.View().Empty()) return true;
  constexpr uint32_t kKnown = 0xFF102030;
  probe.View().Row(0)[0] = kKnown;
  const RECT rect{0, 0, 2, 2};
  if (FAILED(target_->BindDC(probe.Dc(), &rect))) return true;
  target_->BeginDraw();
  target_->EndDraw();
  ::GdiFlush();
  return probe.View().At(0, 0) == kKnown;
}

// The DC's pixels, copied in unchanged: premultiplied pixels drawn over a
// transparent target at 1:1 are themselves.
void Win32Direct2D::Reseed() {
  target_->Clear(D2D1_COLOR_F{0.0f, 0.0f, 0.0f, 0.0f});
  const D2D1_BITMAP_PROPERTIES properties{
      {DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED}, 96.0f, 96.0f};
  Microsoft::WRL::ComPtr<ID2D1Bitmap> pixels;
  const D2D1_SIZE_U size{static_cast<UINT32>(bound_width_), static_cast<UINT32>(bound_height_)};
  if (FAILED(target_->CreateBitmap(size, bound_bitmap_.Pixels(),
                                   static_cast<UINT32>(bound_bitmap_.Stride()), &properties,
                                   pixels.GetAddressOf()))) {
    return;
  }
  const D2D1_RECT_F whole{0.0f, 0.0f, static_cast<float>(bound_width_),
                          static_cast<float>(bound_height_)};
  target_->DrawBitmap(pixels.Get(), whole, 1.0f, D2D1_BITMAP_INTERPOLATION_MODE_NEAREST_NEIGHBOR,
                      whole);
}

Direct2DCanvas& Win32Direct2D::CreateCanvas(const PixelBitmap& bitmap, int32_t width,
                                            int32_t height) {
  bound_ = false;
  drawing_ = false;
  pen_width_ = 1.0f;
  brush_style_ = BrushStyle::Solid;
  pen_x_ = pen_y_ = 0;
  HDC dc = DcOf(bitmap);
  if (dc != nullptr && MakeTarget()) {
    const RECT rect{0, 0, width, height};
    bound_ = SUCCEEDED(target_->BindDC(dc, &rect));
    bound_bitmap_ = bitmap;
    bound_width_ = std::min(width, bitmap.Side());
    bound_height_ = std::min(height, bitmap.Side());
    target_->SetAntialiasMode(D2D1_ANTIALIAS_MODE_PER_PRIMITIVE);
    pen_->SetColor(D2D1_COLOR_F{1.0f, 1.0f, 1.0f, 1.0f});
    brush_->SetColor(D2D1_COLOR_F{1.0f, 1.0f, 1.0f, 1.0f});
    brush_->SetOpacity(1.0f);
  }
  return *this;
}

void Win32Direct2D::ReleaseCanvas(Direct2DCanvas&) {
  if (drawing_) EndDraw();
  bound_ = false;
}

void Win32Direct2D::BeginDraw() {
  if (!bound_ || drawing_) return;
  target_->BeginDraw();
  target_->SetTransform(D2D1_MATRIX_3X2_F{1, 0, 0, 1, 0, 0});
  if (reseed_) Reseed();
  drawing_ = true;
}

void Win32Direct2D::EndDraw() {
  if (!drawing_) return;
  drawing_ = false;
  // A lost target is made again for the next canvas; what this pass drew is gone.
  if (target_->EndDraw() == static_cast<HRESULT>(D2DERR_RECREATE_TARGET)) {
    pen_.Reset();
    brush_.Reset();
    target_.Reset();
    bound_ = false;
  }
  ::GdiFlush();
}

void Win32Direct2D::SetAntialiasMode(AntialiasMode mode) {
  if (!bound_) return;
  target_->SetAntialiasMode(mode == AntialiasMode::Aliased ? D2D1_ANTIALIAS_MODE_ALIASED
                                                           : D2D1_ANTIALIAS_MODE_PER_PRIMITIVE);
}

void Win32Direct2D::SetPenColor(ColorRef color) {
  if (bound_) pen_->SetColor(Opaque(color));
}

void Win32Direct2D::SetBrushColor(ColorRef color) {
  if (bound_) brush_->SetColor(Opaque(color));
}

void Win32Direct2D::SetBrushOpacity(float opacity) {
  if (bound_) brush_->SetOpacity(opacity);
}

void Win32Direct2D::FillEllipse(float cx, float cy, float rx, float ry) {
  if (!Ready()) return;
  target_->FillEllipse(D2D1_ELLIPSE{{cx, cy}, rx, ry}, brush_.Get());
}

void Win32Direct2D::Ellipse(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (!Ready()) return;
  const D2D1_ELLIPSE ellipse{
      {(x1 + x2) / 2.0f, (y1 + y2) / 2.0f}, (x2 - x1 - 1) / 2.0f, (y2 - y1 - 1) / 2.0f};
  if (brush_style_ == BrushStyle::Solid) target_->FillEllipse(ellipse, brush_.Get());
  target_->DrawEllipse(ellipse, pen_.Get(), pen_width_);
}

void Win32Direct2D::MoveTo(int32_t x, int32_t y) {
  pen_x_ = x;
  pen_y_ = y;
}

// Between pixel centres, flat ends: no stroke style is set.
void Win32Direct2D::LineTo(int32_t x, int32_t y) {
  if (Ready()) {
    target_->DrawLine({pen_x_ + 0.5f, pen_y_ + 0.5f}, {x + 0.5f, y + 0.5f}, pen_.Get(), pen_width_);
  }
  pen_x_ = x;
  pen_y_ = y;
}

}  // namespace velmorant
