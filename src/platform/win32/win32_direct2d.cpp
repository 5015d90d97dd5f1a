#include "platform/win32/win32_direct2d.h"

// After d2d1.h, which it extends.
#include <d2d1_1.h>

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

// The box around the pixels of the top-left width x height of `bitmap` that
// differ from `kept`, that rectangle's pixels row by row; all of it when
// nothing is kept.
PixelRect ChangedBox(const PixelBitmap& bitmap, int32_t width, int32_t height,
                     const std::vector<uint32_t>& kept) {
  if (kept.size() != static_cast<size_t>(width) * static_cast<size_t>(height)) {
    return {0, 0, width, height};
  }
  int32_t left = width;
  int32_t right = -1;
  int32_t top = -1;
  int32_t bottom = -1;
  for (int32_t y = 0; y < height; ++y) {
    const uint32_t* now = bitmap.Row(y);
    const uint32_t* before = kept.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
    if (std::equal(now, now + width, before)) continue;
    if (top < 0) top = y;
    bottom = y;
    int32_t first = 0;
    while (now[first] == before[first]) ++first;
    int32_t last = width - 1;
    while (now[last] == before[last]) --last;
    left = std::min(left, first);
    right = std::max(right, last);
  }
  if (top < 0) return {};
  return {left, top, right - left + 1, bottom - top + 1};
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
    DropTarget();
    return false;
  }
  reseed_ = !TargetKeepsDcPixels();
  return true;
}

void Win32Direct2D::DropTarget() {
  pen_.Reset();
  brush_.Reset();
  target_pixels_.Reset();
  target_.Reset();
  seeded_dc_ = nullptr;
  presented_.clear();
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

// Binding makes a new surface for Wine's kind of target, which the pass
// would then have to fill whole from the DC: that target is bound again only
// for another DC or rectangle.
bool Win32Direct2D::Bind(HDC dc, const PixelBitmap& bitmap, int32_t width, int32_t height) {
  const RECT rect{0, 0, width, height};
  const bool kept = reseed_ && seeded_dc_ == dc && EqualRect(&seeded_rect_, &rect) &&
                    bound_bitmap_.Pixels() == bitmap.Pixels() &&
                    bound_bitmap_.Stride() == bitmap.Stride();
  bound_bitmap_ = bitmap;
  bound_width_ = std::min(width, bitmap.Side());
  bound_height_ = std::min(height, bitmap.Side());
  if (kept) return true;
  seeded_dc_ = nullptr;
  target_pixels_.Reset();
  presented_.clear();
  if (FAILED(target_->BindDC(dc, &rect))) return false;
  if (reseed_) {
    seeded_dc_ = dc;
    seeded_rect_ = rect;
    Microsoft::WRL::ComPtr<ID2D1DeviceContext> context;
    Microsoft::WRL::ComPtr<ID2D1Image> surface;
    if (SUCCEEDED(target_.As(&context))) context->GetTarget(surface.GetAddressOf());
    if (surface) surface.As(&target_pixels_);
  }
  return true;
}

// Before a pass of Wine's route: the DC's pixels where they changed.
void Win32Direct2D::Reseed() {
  const PixelRect box = ChangedBox(bound_bitmap_, bound_width_, bound_height_, presented_);
  if (box.width > 0 && box.height > 0) Reseed(box);
}

// Written into the target's surface when it can be had; else drawn over the
// cleared box, as premultiplied pixels drawn over transparent ones at 1:1
// are themselves.
void Win32Direct2D::Reseed(PixelRect box) {
  const auto stride = static_cast<UINT32>(bound_bitmap_.Stride());
  const uint8_t* first = reinterpret_cast<const uint8_t*>(bound_bitmap_.Row(box.top) + box.left);
  const auto right = static_cast<UINT32>(box.left + box.width);
  const auto bottom = static_cast<UINT32>(box.top + box.height);
  const D2D1_RECT_U into{static_cast<UINT32>(box.left), static_cast<UINT32>(box.top), right,
                         bottom};
  if (target_pixels_ && SUCCEEDED(target_pixels_->CopyFromMemory(&into, first, stride))) return;

  const D2D1_BITMAP_PROPERTIES properties{
      {DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED}, 96.0f, 96.0f};
  Microsoft::WRL::ComPtr<ID2D1Bitmap> pixels;
  const D2D1_SIZE_U size{static_cast<UINT32>(box.width), static_cast<UINT32>(box.height)};
  if (FAILED(target_->CreateBitmap(size, first, stride, &properties, pixels.GetAddressOf()))) {
    return;
  }
  const D2D1_RECT_F area{static_cast<float>(box.left), static_cast<float>(box.top),
                         static_cast<float>(right), static_cast<float>(bottom)};
  const D2D1_RECT_F all{0.0f, 0.0f, static_cast<float>(box.width),
                        static_cast<float>(box.height)};
  target_->PushAxisAlignedClip(area, D2D1_ANTIALIAS_MODE_ALIASED);
  target_->Clear(D2D1_COLOR_F{0.0f, 0.0f, 0.0f, 0.0f});
  target_->PopAxisAlignedClip();
  target_->DrawBitmap(pixels.Get(), area, 1.0f, D2D1_BITMAP_INTERPOLATION_MODE_NEAREST_NEIGHBOR,
                      all);
}

// After a pass of Wine's route the target has written all of the bound
// rectangle to the DC: what it holds is what the DC holds now.
void Win32Direct2D::KeepPresented() {
  const auto width = static_cast<size_t>(bound_width_);
  presented_.resize(width * static_cast<size_t>(bound_height_));
  for (int32_t y = 0; y < bound_height_; ++y) {
    const uint32_t* row = bound_bitmap_.Row(y);
    std::copy(row, row + width, presented_.begin() + static_cast<ptrdiff_t>(width) * y);
  }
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
    bound_ = Bind(dc, bitmap, width, height);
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

bool Win32Direct2D::EndDraw() {
  if (!drawing_) return false;
  drawing_ = false;
  const HRESULT result = target_->EndDraw();
  ::GdiFlush();
  // A lost target is made again for the next canvas; what this pass drew is gone.
  if (result == static_cast<HRESULT>(D2DERR_RECREATE_TARGET)) {
    DropTarget();
    bound_ = false;
    return false;
  }
  if (FAILED(result)) {
    presented_.clear();
    return false;
  }
  if (reseed_) KeepPresented();
  return true;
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
