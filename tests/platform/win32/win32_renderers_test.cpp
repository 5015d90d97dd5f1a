// Both renderers drawing through the real GDI+ and Direct2D into DIB
// sections (the Direct2D renderer also through its GDI+ canvas), compared
// with the frames the cairo back-ends draw for the same moment (made at
// build time by velmorant-tool render).
#include <windows.h>
// After windows.h, which it needs.
#include <gdiplus.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "common/clock.h"
#include "platform/win32/win32_bitmaps.h"
#include "platform/win32/win32_direct2d.h"
#include "platform/win32/win32_direct2d_gdiplus.h"
#include "platform/win32/win32_gdiplus.h"
#include "render/dial_geometry.h"
#include "render/direct2d_renderer.h"
#include "render/gdiplus_renderer.h"

namespace velmorant {
namespace {

constexpr int32_t kSide = 400;
constexpr LocalDateTime kMoment = LocalDateTime::FromParts(2024, 6, 4, 10, 15, 42);

enum class Backend { GdiPlus, Direct2D, Direct2DOnGdiPlus };

struct Frame {
  int32_t side = 0;
  std::vector<uint32_t> pixels;  // premultiplied 0xAARRGGBB, row by row
  uint32_t At(int32_t x, int32_t y) const { return pixels[static_cast<size_t>(y * side + x)]; }
};

// GDI+ reads the reference PNG and hands its pixels premultiplied.
std::optional<Frame> LoadPng(const std::wstring& path) {
  namespace flat = Gdiplus::DllExports;
  Gdiplus::GpBitmap* bitmap = nullptr;
  if (flat::GdipCreateBitmapFromFile(path.c_str(), &bitmap) != Gdiplus::Ok) return std::nullopt;
  Frame frame;
  UINT width = 0;
  UINT height = 0;
  flat::GdipGetImageWidth(bitmap, &width);
  flat::GdipGetImageHeight(bitmap, &height);
  frame.side = static_cast<int32_t>(width);
  frame.pixels.resize(static_cast<size_t>(width) * height);
  Gdiplus::BitmapData data{};
  data.Width = width;
  data.Height = height;
  data.Stride = static_cast<INT>(width * 4);
  data.PixelFormat = PixelFormat32bppPARGB;
  data.Scan0 = frame.pixels.data();
  const Gdiplus::GpRect rect{0, 0, static_cast<INT>(width), static_cast<INT>(height)};
  const auto status = flat::GdipBitmapLockBits(
      bitmap, &rect, Gdiplus::ImageLockModeRead | Gdiplus::ImageLockModeUserInputBuf,
      PixelFormat32bppPARGB, &data);
  if (status == Gdiplus::Ok) flat::GdipBitmapUnlockBits(bitmap, &data);
  flat::GdipDisposeImage(bitmap);
  if (status != Gdiplus::Ok || width != height) return std::nullopt;
  return frame;
}

std::optional<std::wstring> ReferencePath(const wchar_t* name) {
  const wchar_t* dir = _wgetenv(L"VELMORANT_REFERENCE_DIR");
  if (dir == nullptr) return std::nullopt;
  return std::wstring(dir) + L"\\" + name;
}

// One dial drawn by a back-end on DIB sections, as the clock draws it when
// its window is shown at `shown`.
struct DibDial {
  explicit DibDial(Backend backend, LocalDateTime shown = kMoment) : clock(shown) {
    face = factory.Create(kSide);
    frame = factory.Create(kSide);
    model.placement = {0, 0, kSide, kSide};
    model.FaceBitmap = face->View();
    model.FrameBitmap = frame->View();
    BuildDialGeometry(kSide, model.geometry);
    switch (backend) {
      case Backend::GdiPlus:
        renderer = std::make_unique<GdiPlusRenderer>(model, clock, gdiplus);
        break;
      case Backend::Direct2D:
        renderer = std::make_unique<Direct2DRenderer>(model, clock, d2d);
        break;
      case Backend::Direct2DOnGdiPlus:
        renderer = std::make_unique<Direct2DRenderer>(model, clock, d2d_on_gdiplus);
        break;
    }
    model.shown = {shown.Hour() % 12, shown.Minute(), shown.Second()};
    renderer->RenderFace();
    renderer->RenderFrame();
  }
  uint32_t At(int32_t x, int32_t y) const { return model.FrameBitmap.At(x, y); }

  GdiPlusSession session;
  FixedClock clock;
  Win32BitmapFactory factory;
  std::shared_ptr<OwnedBitmap> face;
  std::shared_ptr<OwnedBitmap> frame;
  ClockModel model;
  Win32GdiPlus gdiplus;
  Win32Direct2D d2d;
  Win32Direct2DOnGdiPlus d2d_on_gdiplus;
  std::unique_ptr<RendererBackend> renderer;
};

int ChannelDistance(uint32_t a, uint32_t b) {
  int worst = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
    worst = std::max(worst, std::abs(d));
  }
  return worst;
}

// Pixels whose 5 x 5 neighbourhood in the reference is one colour lie away
// from every edge: there the two rasterisers must agree up to the rounding of
// a blend. Edges are left out because Wine draws them without antialiasing
// and Windows' antialiasing differs from cairo's in its coverage steps.
struct Comparison {
  int compared = 0;
  int differing = 0;
  std::string first_difference;
};

Comparison CompareAwayFromEdges(const Frame& reference, const DibDial& dial, int tolerance) {
  Comparison result;
  constexpr int kReach = 2;
  for (int32_t y = kReach; y < reference.side - kReach; ++y) {
    for (int32_t x = kReach; x < reference.side - kReach; ++x) {
      const uint32_t centre = reference.At(x, y);
      bool flat = true;
      for (int dy = -kReach; dy <= kReach && flat; ++dy) {
        for (int dx = -kReach; dx <= kReach && flat; ++dx) {
          flat = reference.At(x + dx, y + dy) == centre;
        }
      }
      if (!flat) continue;
      ++result.compared;
      if (ChannelDistance(centre, dial.At(x, y)) > tolerance) {
        if (result.differing++ == 0) {
          char text[96];
          std::snprintf(text, sizeof(text), "(%d,%d): reference %08x, drawn %08x", x, y,
                        static_cast<unsigned>(centre), static_cast<unsigned>(dial.At(x, y)));
          result.first_difference = text;
        }
      }
    }
  }
  return result;
}

class Win32RendererTest : public ::testing::TestWithParam<Backend> {
 protected:
  void SetUp() override {
    if (GetParam() == Backend::Direct2D && !Win32Direct2D::Supported()) {
      GTEST_SKIP() << "no Direct2D here";
    }
    const auto path =
        ReferencePath(GetParam() == Backend::GdiPlus ? L"gdiplus-400.png" : L"direct2d-400.png");
    if (!path) GTEST_SKIP() << "VELMORANT_REFERENCE_DIR is not set";
    const GdiPlusSession session;
    reference_ = LoadPng(*path);
    ASSERT_TRUE(reference_) << "cannot read the reference frame";
    ASSERT_EQ(reference_->side, kSide);
  }

  void ExpectMatchesTheReference(const DibDial& dial) const {
    // A blend of the half-transparent back face may round one step apart.
    const Comparison c = CompareAwayFromEdges(*reference_, dial, 2);
    // The dial's flat areas cover most of the square: the back face, the
    // ring, the transparent corners, the hands' insides.
    EXPECT_GT(c.compared, kSide * kSide * 3 / 4);
    EXPECT_EQ(c.differing, 0) << c.differing << " of " << c.compared << " differ, first "
                              << c.first_difference;
  }

  std::optional<Frame> reference_;
};

TEST_P(Win32RendererTest, MatchesTheCairoFrameAwayFromEdges) {
  ExpectMatchesTheReference(DibDial(GetParam()));
}

// The tick restores the old hand from the face and draws the new one: what
// Wine's Direct2D target does not read from the DC has to be given to it,
// or the old hand would come back.
TEST_P(Win32RendererTest, TickMatchesTheCairoFrameAwayFromEdges) {
  DibDial dial(GetParam(), LocalDateTime::FromParts(2024, 6, 4, 10, 15, 41));
  dial.clock.Set(kMoment);
  dial.renderer->RenderTick();
  ExpectMatchesTheReference(dial);
}

INSTANTIATE_TEST_SUITE_P(Renderers, Win32RendererTest,
                         ::testing::Values(Backend::GdiPlus, Backend::Direct2D,
                                           Backend::Direct2DOnGdiPlus),
                         [](const auto& info) {
                           switch (info.param) {
                             case Backend::GdiPlus:
                               return "GdiPlus";
                             case Backend::Direct2D:
                               return "Direct2D";
                             case Backend::Direct2DOnGdiPlus:
                               return "Direct2DOnGdiPlus";
                           }
                           return "";
                         });

// The canvas keeps Direct2D's geometry, where pixel corners lie on integer
// coordinates: a one-pixel line between pixel centres fills exactly its row,
// and an outline of Ellipse(x1, y1, x2, y2) passes through the middle of
// column x1. GDI+'s own geometry would put both half a pixel off, across two
// rows and two columns; the frames above compare flat areas only.
TEST(Win32Direct2DOnGdiPlusTest, DrawsWithDirect2DsPixelGeometry) {
  const GdiPlusSession session;
  Win32BitmapFactory factory;
  const auto owned = factory.Create(40);
  ASSERT_TRUE(owned);
  const PixelBitmap bitmap = owned->View();
  Win32Direct2DOnGdiPlus api;
  Direct2DCanvas& canvas = api.CreateCanvas(bitmap, 40, 40);
  canvas.BeginDraw();
  canvas.SetAntialiasMode(AntialiasMode::Aliased);
  canvas.SetPenColor(0x0000FF);  // red
  canvas.MoveTo(2, 4);
  canvas.LineTo(30, 4);
  canvas.SetBrushStyle(BrushStyle::Clear);
  canvas.Ellipse(10, 10, 31, 31);  // centre (20.5, 20.5), radius 10
  canvas.SetBrushStyle(BrushStyle::Solid);
  canvas.SetBrushColor(0xFF0000);  // blue
  canvas.SetBrushOpacity(0.5f);
  canvas.FillEllipse(20.5f, 20.5f, 3.0f, 3.0f);
  EXPECT_TRUE(canvas.EndDraw());
  api.ReleaseCanvas(canvas);

  constexpr uint32_t kRed = 0xFFFF0000;
  EXPECT_EQ(bitmap.At(15, 4), kRed);
  EXPECT_EQ(bitmap.At(15, 3), 0u);
  EXPECT_EQ(bitmap.At(15, 5), 0u);
  EXPECT_EQ(bitmap.At(10, 20), kRed);
  EXPECT_EQ(bitmap.At(9, 20), 0u);
  EXPECT_EQ(bitmap.At(11, 20), 0u);
  // Half-opaque blue, premultiplied, inside the clear outline.
  EXPECT_LE(ChannelDistance(bitmap.At(20, 20), 0x80000080), 1) << std::hex << bitmap.At(20, 20);
}

TEST(Win32RasterTest, BlacknessClearsToTransparentAndSrcCopyCopiesARectangle) {
  Win32BitmapFactory factory;
  const auto source = factory.Create(8);
  const auto target = factory.Create(8);
  ASSERT_TRUE(source && target);
  const PixelBitmap s = source->View();
  const PixelBitmap t = target->View();
  for (int32_t y = 0; y < 8; ++y) {
    for (int32_t x = 0; x < 8; ++x) {
      s.Row(y)[x] = 0x80102030u + static_cast<uint32_t>(y * 8 + x);
      t.Row(y)[x] = 0xFFFFFFFFu;
    }
  }
  Win32GdiPlus api;
  api.BitBlt(t, {0, 0, 8, 2}, nullptr, RasterOp::Blackness);
  api.BitBlt(t, {2, 3, 3, 2}, &s, RasterOp::SrcCopy);
  for (int32_t y = 0; y < 8; ++y) {
    for (int32_t x = 0; x < 8; ++x) {
      const bool cleared = y < 2;
      const bool copied = x >= 2 && x < 5 && y >= 3 && y < 5;
      const uint32_t want = cleared ? 0u : copied ? s.At(x, y) : 0xFFFFFFFFu;
      EXPECT_EQ(t.At(x, y), want) << x << "," << y;
    }
  }
}

}  // namespace
}  // namespace velmorant
