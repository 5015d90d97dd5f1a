/*
 * Records drawing as text lines that tests can compare, for a GDI+ style and a Direct2D style
 * interface. Setters for pens, brushes and smoothing log nothing; they change stored state, which
 * the next drawing call prints with its coordinates. BitmapNames turns pixel addresses into
 * readable names, so bitmaps must be named before the calls that mention them. Both recorders
 * share RasterCall for block transfers, which gives those lines the same form in either log.
 * Counters of live objects let a test check that what was created was also released.
 */
#pragma once

// Drawing back-ends that draw nothing and write down every call, with the
// pen and brush state that call would draw with.

#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "render/direct2d_api.h"
#include "render/gdiplus_api.h"

namespace velmorant {

// The real GDI+ types belong to the cairo binding; the fake keeps its own
// and hands them out through the opaque handle types.
struct FakePen {
  uint32_t argb;
  float width;
  LineCap start = LineCap::Flat;
  LineCap end = LineCap::Flat;
};
struct FakeBrush {
  uint32_t argb;
};
// Smoothing belongs to the graphics object, not to the pen or brush, so each new graphics starts
// again at Default.
struct FakeGraphics {
  const PixelBitmap* bitmap;
  SmoothingMode mode = SmoothingMode::Default;
};
// These casts are valid only for handles that RecordingGdiPlus handed out, since those really
// point at the fake structs.
inline FakePen* Of(GpPen* pen) { return reinterpret_cast<FakePen*>(pen); }
inline FakeBrush* Of(GpSolidFill* brush) { return reinterpret_cast<FakeBrush*>(brush); }
inline FakeGraphics* Of(GpGraphics* graphics) { return reinterpret_cast<FakeGraphics*>(graphics); }

// Longer text is cut to 255 characters plus the terminator. The arguments go through C varargs, so
// a std::string must be passed as c_str().
template <typename... Args>
std::string Format(const char* format, Args... args) {
  char text[256];
  std::snprintf(text, sizeof text, format, args...);
  return text;
}

// Names the two bitmaps of a model in the log.
class BitmapNames {
 public:
  // Identity is the pixel address, so another PixelBitmap over the same memory gets the same name.
  // If an address is named twice, the first name wins.
  void Name(const PixelBitmap& bitmap, std::string name) {
    names_.push_back({bitmap.Pixels(), std::move(name)});
  }
  std::string Of(const PixelBitmap* bitmap) const {
    for (const auto& [pixels, name] : names_) {
      if (bitmap != nullptr && bitmap->Pixels() == pixels) return name;
    }
    // A null or unnamed bitmap shows up in the log as a question mark instead of failing.
    return "?";
  }

 private:
  std::vector<std::pair<const uint8_t*, std::string>> names_;
};

// Blackness has no use for a source, so none is printed and null is fine. Any other operation is
// written as a copy, source first: "Copy back>front 0,0,10,10". The strings behind c_str() are
// temporaries that live until Format has returned.
inline std::string RasterCall(const BitmapNames& names, const PixelBitmap& target, PixelRect r,
                              const PixelBitmap* source, RasterOp op) {
  return op == RasterOp::Blackness
             ? Format("Blackness %s %d,%d,%d,%d", names.Of(&target).c_str(), r.left, r.top,
                      r.width, r.height)
             : Format("Copy %s>%s %d,%d,%d,%d", names.Of(source).c_str(),
                      names.Of(&target).c_str(), r.left, r.top, r.width, r.height);
}

class RecordingGdiPlus final : public GdiPlusApi {
 public:
  std::vector<std::string> log;
  BitmapNames names;
  // Creation adds one and deletion takes one away, so zero after the code under test has finished
  // means creations and deletions balance.
  int live_pens = 0;
  int live_brushes = 0;
  int live_graphics = 0;

  void BitBlt(const PixelBitmap& target, PixelRect rect, const PixelBitmap* source,
              RasterOp op) override {
    log.push_back(RasterCall(names, target, rect, source, op));
  }
  GpGraphics* CreateFromBitmap(const PixelBitmap& bitmap) override {
    ++live_graphics;
    log.push_back("Graphics " + names.Of(&bitmap));
    // The handle is the address of the element inside the deque. Adding to the end of a deque does
    // not move existing elements, so earlier handles stay valid; a vector could move them when it
    // grows.
    return reinterpret_cast<GpGraphics*>(&graphics_.emplace_back(FakeGraphics{&bitmap}));
  }
  void DeleteGraphics(GpGraphics*) override {
    --live_graphics;
    log.push_back("DeleteGraphics");
  }
  void SetSmoothingMode(GpGraphics* g, SmoothingMode mode) override { Of(g)->mode = mode; }
  GpPen* CreatePen1(uint32_t argb, float width) override {
    ++live_pens;
    return reinterpret_cast<GpPen*>(&pens_.emplace_back(FakePen{argb, width}));
  }
  // Only the count changes. The FakePen stays in its deque until the recorder is destroyed, so the
  // address is not reused for a later pen.
  void DeletePen(GpPen*) override { --live_pens; }
  void SetPenColor(GpPen* pen, uint32_t argb) override { Of(pen)->argb = argb; }
  void SetPenWidth(GpPen* pen, float width) override { Of(pen)->width = width; }
  void SetPenStartCap(GpPen* pen, LineCap cap) override { Of(pen)->start = cap; }
  void SetPenEndCap(GpPen* pen, LineCap cap) override { Of(pen)->end = cap; }
  GpSolidFill* CreateSolidFill(uint32_t argb) override {
    ++live_brushes;
    return reinterpret_cast<GpSolidFill*>(&brushes_.emplace_back(FakeBrush{argb}));
  }
  void DeleteBrush(GpSolidFill*) override { --live_brushes; }
  void SetSolidFillColor(GpSolidFill* brush, uint32_t argb) override { Of(brush)->argb = argb; }

  void FillEllipseI(GpGraphics* g, GpSolidFill* brush, int32_t x, int32_t y, int32_t w,
                    int32_t h) override {
    log.push_back(Format("FillEllipse %d,%d,%d,%d %08X%s", x, y, w, h, Of(brush)->argb, Smooth(g)));
  }
  void DrawEllipseI(GpGraphics* g, GpPen* handle, int32_t x, int32_t y, int32_t w,
                    int32_t h) override {
    const FakePen* pen = Of(handle);
    // The colour is eight hex digits with alpha first and the width drops needless zeros, so an
    // opaque black pen of width 2 gives "DrawEllipse 10,10,80,80 FF000000 w2".
    log.push_back(Format("DrawEllipse %d,%d,%d,%d %08X w%g%s", x, y, w, h, pen->argb,
                         static_cast<double>(pen->width), Smooth(g)));
  }
  void DrawLineI(GpGraphics* g, GpPen* handle, int32_t x1, int32_t y1, int32_t x2,
                 int32_t y2) override {
    const FakePen* pen = Of(handle);
    // Lines also print the start and end caps, as the numeric values of LineCap; reordering that
    // enum would change the expected logs.
    log.push_back(Format("Line %d,%d-%d,%d %08X w%g caps%d/%d%s", x1, y1, x2, y2, pen->argb,
                         static_cast<double>(pen->width), static_cast<int>(pen->start),
                         static_cast<int>(pen->end), Smooth(g)));
  }

 private:
  static const char* Smooth(GpGraphics* g) {
    // Anything but AntiAlias counts as aliased, including the initial Default, so forgetting to
    // set the mode shows up in the log.
    return Of(g)->mode == SmoothingMode::AntiAlias ? "" : " aliased";
  }
  std::deque<FakeGraphics> graphics_;
  std::deque<FakePen> pens_;
  std::deque<FakeBrush> brushes_;
};

// Acts as both the API and its only canvas: CreateCanvas returns this same object. Canvases
// therefore share one State, and creating a second would reset the settings of the first. The
// canvas base is private, so tests reach drawing calls only through the reference CreateCanvas
// returns.
class RecordingDirect2D final : public Direct2DApi, private Direct2DCanvas {
 public:
  std::vector<std::string> log;
  BitmapNames names;
  int open_canvases = 0;
  // Counts down by one per EndDraw: with 2, two passes report loss and the third succeeds.
  int passes_to_lose = 0;  // the next passes end as if the device was lost

  void BitBlt(const PixelBitmap& target, PixelRect rect, const PixelBitmap* source,
              RasterOp op) override {
    log.push_back(RasterCall(names, target, rect, source, op));
  }
  Direct2DCanvas& CreateCanvas(const PixelBitmap& bitmap, int32_t width,
                               int32_t height) override {
    ++open_canvases;
    // A new canvas starts from the defaults, so pen, brush or mode settings made on an earlier one
    // do not carry over.
    state_ = {};
    log.push_back(Format("Canvas %s %dx%d", names.Of(&bitmap).c_str(), width, height));
    return *this;
  }
  void ReleaseCanvas(Direct2DCanvas&) override {
    --open_canvases;
    log.push_back("Release");
  }

 private:
  struct State {
    AntialiasMode mode = AntialiasMode::PerPrimitive;
    int32_t pen_width = 1;
    ColorRef pen = 0;
    ColorRef brush = 0;
    BrushStyle style = BrushStyle::Solid;
    float opacity = 1.0f;
    int32_t x = 0, y = 0;
  };

  void BeginDraw() override { log.push_back("BeginDraw"); }
  bool EndDraw() override {
    const bool lost = passes_to_lose > 0;
    if (lost) --passes_to_lose;
    // The drawing calls of a lost pass remain in the log before this line, so a repeated pass
    // appears as a second full sequence.
    log.push_back(lost ? "EndDraw lost" : "EndDraw");
    return !lost;
  }
  void SetAntialiasMode(AntialiasMode mode) override { state_.mode = mode; }
  void SetPenWidth(int32_t width) override { state_.pen_width = width; }
  void SetPenColor(ColorRef color) override { state_.pen = color; }
  void SetBrushColor(ColorRef color) override { state_.brush = color; }
  void SetBrushStyle(BrushStyle style) override { state_.style = style; }
  void SetBrushOpacity(float opacity) override { state_.opacity = opacity; }
  void FillEllipse(float cx, float cy, float rx, float ry) override {
    // Prints the brush colour and opacity but neither the pen nor the brush style, which do not
    // alter this line even when the style is Clear.
    log.push_back(Format("FillEllipse %g,%g r%g,%g %06X op%.4f%s", static_cast<double>(cx),
                         static_cast<double>(cy), static_cast<double>(rx),
                         static_cast<double>(ry), state_.brush,
                         static_cast<double>(state_.opacity), Mode()));
  }
  void Ellipse(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override {
    // A clear brush prints no colour or opacity, so leftover values of either cannot make two
    // otherwise equal outlines differ in the log.
    log.push_back(Format("Ellipse %d,%d,%d,%d pen %06X w%d brush %s%s", x1, y1, x2, y2,
                         state_.pen, state_.pen_width,
                         state_.style == BrushStyle::Clear
                             ? "clear"
                             : Format("%06X op%.4f", state_.brush,
                                      static_cast<double>(state_.opacity)).c_str(),
                         Mode()));
  }
  // Logs nothing itself; the position appears as the start of the next line drawn.
  void MoveTo(int32_t x, int32_t y) override {
    state_.x = x;
    state_.y = y;
  }
  void LineTo(int32_t x, int32_t y) override {
    log.push_back(Format("Line %d,%d-%d,%d %06X w%d%s", state_.x, state_.y, x, y, state_.pen,
                         state_.pen_width, Mode()));
    // The end point becomes the new current position, so MoveTo(0, 0), LineTo(5, 0), LineTo(5, 5)
    // logs the second line as starting at 5,0.
    MoveTo(x, y);
  }
  // Unlike the GDI+ recorder, the untouched default is smooth here: only an explicit Aliased mode
  // adds the suffix.
  const char* Mode() const { return state_.mode == AntialiasMode::Aliased ? " aliased" : ""; }

  State state_;
};

}  // namespace velmorant
