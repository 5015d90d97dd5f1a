// What each back-end asks its drawing library to do, checked call by call.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "fakes/recording_apis.h"
#include "render/direct2d_renderer.h"
#include "render/gdiplus_renderer.h"

namespace velmorant {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;

// A model of the given side with bitmaps the recording back-ends never touch.
struct RecordingFixture {
  // The same model serves both recorders. `now` sets the clock but not `model.shown`, so a test
  // that depends on what was last drawn sets `shown` itself.
  explicit RecordingFixture(int32_t side, LocalDateTime now = LocalDateTime::FromParts(2024, 6, 4, 10, 15, 42))
      : clock(now), face_memory(4), frame_memory(4) {
    // The dial stands at 100,100 on the screen, yet the logs expect coordinates from 0,0: drawing
    // is relative to the dial, and an offset that leaked in would show in the numbers.
    model.placement = {100, 100, side, side};
    BuildDialGeometry(side, model.geometry);
    model.FaceBitmap = PixelBitmap(face_memory.data(), 1, 4);
    model.FrameBitmap = PixelBitmap(frame_memory.data(), 1, 4);
    // Both recorders need both names, since the expected lines, such as "Copy face>frame", tell
    // the two bitmaps apart by them.
    gdiplus.names.Name(model.FaceBitmap, "face");
    gdiplus.names.Name(model.FrameBitmap, "frame");
    direct2d.names.Name(model.FaceBitmap, "face");
    direct2d.names.Name(model.FrameBitmap, "frame");
  }

  // Runs one stage on a renderer made for this call. The log is cleared after construction and
  // copied before the renderer is destroyed, so it holds the stage's own calls. The model outlives
  // the call: a second run starts from the `shown` that the first one left.
  std::vector<std::string> GdiPlusLog(void (RendererBackend::*stage)()) {
    GdiPlusRenderer renderer(model, clock, gdiplus);
    gdiplus.log.clear();
    (renderer.*stage)();
    return gdiplus.log;
  }
  // Works like GdiPlusLog, with the same model and clock, so one fixture can compare the two
  // back-ends.
  std::vector<std::string> Direct2DLog(void (RendererBackend::*stage)()) {
    Direct2DRenderer renderer(model, clock, direct2d);
    direct2d.log.clear();
    (renderer.*stage)();
    return direct2d.log;
  }

  FixedClock clock;
  // Declared before the model, whose bitmaps are built on these buffers, so that they are
  // destroyed after it.
  std::vector<uint8_t> face_memory, frame_memory;
  ClockModel model;
  RecordingGdiPlus gdiplus;
  RecordingDirect2D direct2d;
};

// Keeps the lines that begin with `prefix`, in log order. The match is anchored at the start:
// "Ellipse" does not pick up "FillEllipse" or "DrawEllipse".
std::vector<std::string> Matching(const std::vector<std::string>& log, const std::string& prefix) {
  std::vector<std::string> out;
  std::copy_if(log.begin(), log.end(), std::back_inserter(out),
               [&](const std::string& line) { return line.rfind(prefix, 0) == 0; });
  return out;
}

// The indexes follow from the drawing order: 5 lines up to the emblem dot, strokes at 5 to 12,
// dots from 13, hour spots from 73, quarter spots from 85, hands at 89 and 90. A part added or
// dropped early shifts all that come after it.
TEST(GdiPlusRenderer, FaceAtSide400) {
  RecordingFixture f(400);
  const auto log = f.GdiPlusLog(&RendererBackend::RenderFace);
  // Clear, back face, ring, emblem dot, 8 strokes, 60 dots, 16 spots, 2 hands, pin.
  EXPECT_EQ(log.front(), "Blackness face 0,0,400,400");
  EXPECT_EQ(log[1], "Graphics face");
  // Colours are ARGB here: BKColor 0x804000, which has blue first, becomes 004080 behind the alpha
  // 80.
  EXPECT_EQ(log[2], "FillEllipse 4,4,391,391 80004080");
  // The pen straddles the outline: 5 pixels either side of 5 and of 394 take the ring from 0 to
  // 399.
  EXPECT_EQ(log[3], "DrawEllipse 5,5,389,389 FFA6CAF0 w10");
  EXPECT_EQ(log[4], "FillEllipse 193,64,14,14 FFFFFBF0");
  // Square caps carry a stroke half a pen past its end: with width 4, the one to x 218 reaches
  // 220, the end that Direct2D is given outright.
  EXPECT_THAT(std::vector(log.begin() + 5, log.begin() + 13),
              ElementsAre("Line 200,85-218,85 FFFFFBF0 w4 caps1/1 aliased",
                          "Line 218,85-218,71 FFFFFBF0 w4 caps1/1 aliased",
                          "Line 200,85-182,85 FFFFFBF0 w4 caps1/1 aliased",
                          "Line 182,85-182,99 FFFFFBF0 w4 caps1/1 aliased",
                          "Line 200,85-200,121 FFFFFBF0 w4 caps1/1 aliased",
                          "Line 200,121-182,121 FFFFFBF0 w4 caps1/1 aliased",
                          "Line 200,103-218,103 FFFFFBF0 w4 caps1/1 aliased",
                          "Line 218,103-218,121 FFFFFBF0 w4 caps1/1 aliased"));
  EXPECT_EQ(log[13], "FillEllipse 198,23,4,4 FFA6CAF0");  // dot 0 at (200, 25)
  // The same centre as dot 0, with diameter 12: 200 - 6 = 194 and 25 - 6 = 19. Spots come after
  // dots, so they cover them.
  EXPECT_EQ(log[13 + 60], "FillEllipse 194,19,12,12 FFC0DCC0");  // spot 0
  // The quarter spots follow the 12 hour spots, so this larger one is painted over spot 0.
  EXPECT_EQ(log[13 + 72], "FillEllipse 190,15,20,20 FFC0DCC0");  // quarter spot 0
  // 10:15: hour hand entry 615, minute hand entry 15 (3 o'clock).
  const DialPoint hour_tip = f.model.geometry.HourHandPoints[615];
  // The table has one entry per minute of twelve hours: 10 * 60 + 15 = 615.
  EXPECT_EQ(log[89], Format("Line 200,200-%d,%d FFFFFBF0 w13 caps0/0", 200 + hour_tip.x,
                            200 + hour_tip.y));
  EXPECT_EQ(log[90], "Line 200,200-350,200 FFFFFBF0 w13 caps0/0");
  EXPECT_EQ(log[91], "FillEllipse 190,190,20,20 FFFFFBF0");
  EXPECT_EQ(log[92], "DeleteGraphics");
  // The exact length catches extra calls in the stretches that are not compared line by line.
  EXPECT_EQ(log.size(), 93u);
}

// Positions run one higher than with GDI+ because BeginDraw has a line of its own. Colours stay in
// the settings' blue-first order, and opacity is separate: 128 / 255 gives 0.5020.
TEST(Direct2DRenderer, FaceAtSide400) {
  RecordingFixture f(400);
  const auto log = f.Direct2DLog(&RendererBackend::RenderFace);
  EXPECT_THAT(std::vector(log.begin(), log.begin() + 5),
              ElementsAre("Blackness face 0,0,400,400", "Canvas face 400x400", "BeginDraw",
                          "FillEllipse 200,200 r196,196 804000 op0.5020",
                          "Ellipse 5,5,395,395 pen F0CAA6 w10 brush clear"));
  // The right and bottom edges are one past the disc: 200 - 7 = 193 on the left, 200 + 7 + 1 = 208
  // on the right. The discs below follow the same rule.
  EXPECT_EQ(log[5], "Ellipse 193,64,208,79 pen F0FBFF w1 brush F0FBFF op1.0000");  // r 7 at (200, 71)
  // v 4, so p 2 and q 0: the flat ends reach past the joints by half a pen.
  EXPECT_THAT(std::vector(log.begin() + 6, log.begin() + 14),
              ElementsAre("Line 200,85-220,85 F0FBFF w4 aliased",
                          "Line 218,85-218,69 F0FBFF w4 aliased",
                          "Line 200,85-180,85 F0FBFF w4 aliased",
                          "Line 182,85-182,101 F0FBFF w4 aliased",
                          "Line 200,85-200,123 F0FBFF w4 aliased",
                          "Line 200,121-180,121 F0FBFF w4 aliased",
                          "Line 200,103-220,103 F0FBFF w4 aliased",
                          "Line 218,103-218,123 F0FBFF w4 aliased"));
  EXPECT_EQ(log[14], "Ellipse 199,24,202,27 pen F0CAA6 w1 brush F0CAA6 op1.0000");  // dot r 1
  EXPECT_EQ(log[14 + 60], "Ellipse 194,19,207,32 pen C0DCC0 w1 brush C0DCC0 op1.0000");  // r 6
  EXPECT_EQ(log[14 + 72], "Ellipse 190,15,211,36 pen C0DCC0 w1 brush C0DCC0 op1.0000");  // r 10
  EXPECT_EQ(log[91], "Line 200,200-350,200 F0FBFF w13");
  EXPECT_EQ(log[92], "Ellipse 190,190,211,211 pen F0FBFF w1 brush F0FBFF op1.0000");
  // The pass must be ended and the canvas released, in that order, with nothing drawn after the
  // pin.
  EXPECT_THAT(std::vector(log.begin() + 93, log.end()), ElementsAre("EndDraw", "Release"));
}

TEST(Renderers, SecondHandAtSide400) {
  RecordingFixture f(400);
  f.model.shown = {10, 15, 41};  // same hour and minute: only the hand moves
  EXPECT_THAT(f.GdiPlusLog(&RendererBackend::RenderFrame),
              ElementsAre("Copy face>frame 0,0,400,400", "Graphics frame",
                          Format("Line 200,200-%d,%d FFFF7F00 w2 caps0/0",  // second 42
                                 200 + f.model.geometry.MinuteMarkPoints[42].x,
                                 200 + f.model.geometry.MinuteMarkPoints[42].y),
                          Format("Line 200,200-%d,%d FFFF7F00 w2 caps0/0",
                                 200 + f.model.geometry.CounterweightStartPoints[42].x,
                                 200 + f.model.geometry.CounterweightStartPoints[42].y),
                          Format("Line %d,%d-%d,%d FFFF7F00 w6 caps2/2",
                                 200 + f.model.geometry.CounterweightStartPoints[42].x,
                                 200 + f.model.geometry.CounterweightStartPoints[42].y,
                                 200 + f.model.geometry.CounterweightEndPoints[42].x,
                                 200 + f.model.geometry.CounterweightEndPoints[42].y),
                          "FillEllipse 195,195,10,10 FFFF7F00", "DeleteGraphics"));
  // Rendering a frame stores its time in `shown`, so it is put back for Direct2D to start from the
  // same state.
  f.model.shown = {10, 15, 41};
  const DialPoint stem = f.model.geometry.CounterweightStartPoints[42];
  const DialPoint weight = f.model.geometry.CounterweightEndPoints[42];
  // Where GDI+ gives the counterweight round caps, Direct2D draws a flat line and a disc of radius
  // 2 on each end: from centre - 2 to centre + 3. The hub comes last, over the lines that meet in
  // the centre.
  EXPECT_THAT(
      f.Direct2DLog(&RendererBackend::RenderFrame),
      ElementsAre("Copy face>frame 0,0,400,400", "Canvas frame 400x400", "BeginDraw",
                  Format("Line %d,%d-200,200 007FFF w2", 200 + f.model.geometry.MinuteMarkPoints[42].x,
                         200 + f.model.geometry.MinuteMarkPoints[42].y),
                  Format("Line 200,200-%d,%d 007FFF w2", 200 + stem.x, 200 + stem.y),
                  Format("Line %d,%d-%d,%d 007FFF w6", 200 + stem.x, 200 + stem.y,
                         200 + weight.x, 200 + weight.y),
                  Format("Ellipse %d,%d,%d,%d pen 007FFF w1 brush 007FFF op1.0000",
                         198 + weight.x, 198 + weight.y, 203 + weight.x, 203 + weight.y),
                  Format("Ellipse %d,%d,%d,%d pen 007FFF w1 brush 007FFF op1.0000", 198 + stem.x,
                         198 + stem.y, 203 + stem.x, 203 + stem.y),
                  "Ellipse 195,195,206,206 pen 007FFF w1 brush 007FFF op1.0000", "EndDraw",
                  "Release"));
  EXPECT_EQ(f.model.shown, (ShownTime{10, 15, 42}));
}

// The old hand stands at second 0, upright, so its rectangles can be worked out by hand. At side
// 400 the tip is at y 25 and the centre at 200; a margin of 2 gives 198,23 and 4 by 179. The
// counterweight ends at y 258; a margin of 6 gives 194,194 and 12 by 70.
TEST(Renderers, TickRestoresTheOldHandsTwoRectangles) {
  struct Case {
    int32_t side;
    const char* pointer;
    const char* stem;
  };
  const Case cases[] = {
      {400, "Copy face>frame 198,23,4,179", "Copy face>frame 194,194,12,70"},
      // The counterweight's width (4) would leave the hub's rim (radius 4) out;
      // the stem's rectangle reaches one pixel past it.
      {280, "Copy face>frame 138,16,4,126", "Copy face>frame 135,135,10,51"},
  };
  for (const Case& c : cases) {
    for (const bool direct2d : {false, true}) {
      RecordingFixture f(c.side, LocalDateTime::FromParts(2024, 6, 4, 10, 15, 1));
      f.model.shown = {10, 15, 0};
      const auto log = direct2d ? f.Direct2DLog(&RendererBackend::RenderTick)
                                : f.GdiPlusLog(&RendererBackend::RenderTick);
      // Both back-ends must restore the same areas, pointer first, without a copy of the whole
      // face.
      EXPECT_THAT(Matching(log, "Copy"), ElementsAre(c.pointer, c.stem));
      // An empty ElementsAre means no such line at all: within a minute the face is not cleared.
      EXPECT_THAT(Matching(log, "Blackness"), ElementsAre());
      EXPECT_EQ(f.model.shown, (ShownTime{10, 15, 1}));
    }
  }
}

TEST(Renderers, ChangeOfMinuteRedrawsTheFaceAndCopiesItWhole) {
  for (const bool direct2d : {false, true}) {
    // The clock reads 22:16 and `shown` holds 10:15, so the tick crosses a minute. The hour is
    // kept on the twelve-hour dial, hence 10 and not 22 afterwards.
    RecordingFixture f(400, LocalDateTime::FromParts(2024, 6, 4, 22, 16, 0));
    f.model.shown = {10, 15, 59};
    const auto log = direct2d ? f.Direct2DLog(&RendererBackend::RenderTick)
                              : f.GdiPlusLog(&RendererBackend::RenderTick);
    EXPECT_THAT(Matching(log, "Blackness"), ElementsAre("Blackness face 0,0,400,400"));
    EXPECT_THAT(Matching(log, "Copy"), ElementsAre("Copy face>frame 0,0,400,400"));
    EXPECT_EQ(f.model.shown, (ShownTime{10, 16, 0}));
    // The whole frame must be reported as changed, since the new face replaced all of it.
    EXPECT_TRUE(f.model.frame_changes.All());
  }
}

// A lost device drops a pass that the face bitmap was cleared for. The next
// stage draws the dial whole instead of leaving it blank until the minute
// changes; a lost second hand only costs that second.
TEST(Direct2DRenderer, PassLostWithTheDeviceIsDrawnAgainByTheNextStage) {
  using Stage = void (RendererBackend::*)();
  struct Case {
    const char* name;
    ShownTime shown;
    LocalDateTime lost_at;
    Stage lost_in;
    Stage next;
    bool face_redrawn;
  };
  // In the first two cases the lost pass is the face's, and by the next stage the minute no longer
  // differs from the one being drawn, so the time alone would not call for a redraw. In the third
  // the face is intact and must not be cleared.
  const Case cases[] = {
      {"the face of a new minute", {10, 15, 59}, LocalDateTime::FromParts(2024, 6, 4, 10, 16, 0),
       &RendererBackend::RenderTick, &RendererBackend::RenderTick, true},
      {"the face as the window is shown", {10, 16, 0},
       LocalDateTime::FromParts(2024, 6, 4, 10, 16, 0), &RendererBackend::RenderFace,
       &RendererBackend::RenderFrame, true},
      {"the second hand", {10, 15, 29}, LocalDateTime::FromParts(2024, 6, 4, 10, 15, 30),
       &RendererBackend::RenderTick, &RendererBackend::RenderTick, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingFixture f(400, c.lost_at);
    // One renderer goes through all the stages here, unlike in the log helpers, so what it
    // remembers of the lost pass can reach the next stage.
    Direct2DRenderer renderer(f.model, f.clock, f.direct2d);
    f.model.shown = c.shown;
    // Just the first pass is lost; the later ones succeed.
    f.direct2d.passes_to_lose = 1;
    (renderer.*c.lost_in)();
    // Without a pass really lost, the checks below would prove nothing.
    ASSERT_THAT(f.direct2d.log, Contains("EndDraw lost"));

    f.clock.Advance(std::chrono::seconds(1));
    f.direct2d.log.clear();
    (renderer.*c.next)();
    if (c.face_redrawn) {
      EXPECT_THAT(Matching(f.direct2d.log, "Blackness"), ElementsAre("Blackness face 0,0,400,400"));
      EXPECT_THAT(Matching(f.direct2d.log, "Copy"), ElementsAre("Copy face>frame 0,0,400,400"));
    } else {
      EXPECT_THAT(Matching(f.direct2d.log, "Blackness"), ElementsAre());
    }

    // Once drawn, the face is left alone until its minute is over.
    f.clock.Advance(std::chrono::seconds(1));
    // Still inside the same minute, 10:16:02 or 10:15:32, so a redraw here would mean that the
    // loss was never marked as made good.
    f.direct2d.log.clear();
    renderer.RenderTick();
    EXPECT_THAT(Matching(f.direct2d.log, "Blackness"), ElementsAre());
  }
}

// With no second hand, a new second changes no pixel: nothing is drawn or reported as changed, but
// `shown` must still move on to the new time.
TEST(Renderers, TickWithoutSecondHandLeavesTheFrameAlone) {
  for (const bool direct2d : {false, true}) {
    RecordingFixture f(400, LocalDateTime::FromParts(2024, 6, 4, 10, 15, 30));
    f.model.settings.Sec = false;
    f.model.shown = {10, 15, 29};
    const auto log = direct2d ? f.Direct2DLog(&RendererBackend::RenderTick)
                              : f.GdiPlusLog(&RendererBackend::RenderTick);
    EXPECT_THAT(log, ElementsAre());
    EXPECT_EQ(f.model.shown, (ShownTime{10, 15, 30}));
    EXPECT_TRUE(f.model.frame_changes.None());
  }
}

TEST(Renderers, PartsSwitchedOff) {
  RecordingFixture f(400);
  f.model.settings.Frame = false;
  f.model.settings.Dots = false;
  f.model.settings.Spots = false;
  f.model.settings.SetBackLevel(32);
  const auto gdi = f.GdiPlusLog(&RendererBackend::RenderFace);
  // Level 32 gives alpha 0, yet the ellipse is still filled, so it keeps its place in the log.
  // Without the ring it grows from 391 to 399 across.
  EXPECT_EQ(gdi[2], "FillEllipse 0,0,399,399 00004080");
  EXPECT_THAT(gdi, Not(Contains(::testing::StartsWith("DrawEllipse"))));
  // Back face, emblem dot, pin; no dots or spots.
  EXPECT_EQ(Matching(gdi, "FillEllipse").size(), 3u);

  const auto d2d = f.Direct2DLog(&RendererBackend::RenderFace);
  EXPECT_EQ(d2d[3], "FillEllipse 200,200 r200,200 804000 op0.0000");
  // The ring would also count here, as Direct2D draws it with an "Ellipse" call.
  EXPECT_EQ(Matching(d2d, "Ellipse").size(), 2u);  // emblem dot and pin
}

// The sides are chosen to land on or near halves. The ring fits a fortieth of the side: 260 / 40 =
// 6.5 goes down to 6, 300 / 40 = 7.5 up to 8.
TEST(Renderers, ElementSizesRoundTiesToEven) {
  struct Case {
    int32_t side;
    const char* ring;         // GDI+ ring pen
    const char* hands;        // GDI+ hand pen
    int32_t emblem_diameter;  // GDI+
    const char* pointer;
    const char* counterweight;
    int32_t hub_diameter;
  };
  const Case cases[] = {
      {255, "w6", "w8", 8, "w2", "w4", 6},
      {260, "w6", "w9", 10, "w2", "w4", 6},
      {300, "w8", "w10", 10, "w2", "w4", 8},
  };
  for (const Case& c : cases) {
    RecordingFixture f(c.side, LocalDateTime::FromParts(2024, 6, 4, 0, 0, 7));
    const auto face = f.GdiPlusLog(&RendererBackend::RenderFace);
    const auto frame = f.GdiPlusLog(&RendererBackend::RenderFrame);
    SCOPED_TRACE(c.side);
    EXPECT_THAT(Matching(face, "DrawEllipse")[0], ::testing::HasSubstr(c.ring));
    // Third from the end is the minute hand, before the pin and DeleteGraphics.
    EXPECT_THAT(face[face.size() - 3], ::testing::HasSubstr(c.hands));
    // The comma in front and the space behind pin the match to width and height, not to the
    // position.
    EXPECT_THAT(face[4], ::testing::HasSubstr(Format(",%d,%d ", c.emblem_diameter,
                                                      c.emblem_diameter)));
    const auto lines = Matching(frame, "Line");
    // The lines come as pointer, stem, counterweight; the stem at index 1 is not checked here.
    EXPECT_THAT(lines[0], ::testing::HasSubstr(c.pointer));
    EXPECT_THAT(lines[2], ::testing::HasSubstr(c.counterweight));
    EXPECT_THAT(Matching(frame, "FillEllipse").back(),
                ::testing::HasSubstr(Format(",%d,%d ", c.hub_diameter, c.hub_diameter)));
  }
  // Side 255 with Direct2D: dots radius 1, end discs radius 1, hub radius 3.
  RecordingFixture f(255, LocalDateTime::FromParts(2024, 6, 4, 0, 0, 0));
  // The centre is 127, as 255 / 2 drops the half, and the mark radius is 112, which puts dot 0 at
  // y 15.
  const auto face = f.Direct2DLog(&RendererBackend::RenderFace);
  EXPECT_EQ(Matching(face, "Ellipse 126,14,129,17").size(), 1u);  // dot 0 at (127, 15), r 1
  const auto frame = f.Direct2DLog(&RendererBackend::RenderFrame);
  EXPECT_THAT(Matching(frame, "Ellipse"),
              ElementsAre(::testing::StartsWith("Ellipse 126,163,129,166"),  // (127, 164)
                          ::testing::StartsWith("Ellipse 126,140,129,143"),  // (127, 141)
                          ::testing::StartsWith("Ellipse 124,124,131,131")));
}

TEST(Renderers, HourHandAt2359UsesTheLastEntry) {
  RecordingFixture f(400, LocalDateTime::FromParts(2024, 6, 4, 23, 59, 0));
  const auto gdi = Matching(f.GdiPlusLog(&RendererBackend::RenderFace), "Line 200,200-");
  EXPECT_EQ(gdi[0], "Line 200,200-200,100 FFFFFBF0 w13 caps0/0");
  const auto d2d = Matching(f.Direct2DLog(&RendererBackend::RenderFace), "Line 200,200-");
  EXPECT_EQ(d2d[0], "Line 200,200-200,100 F0FBFF w13");
}

TEST(GdiPlusRenderer, MakesPenAndBrushOnceAndFreesThem) {
  RecordingFixture f(400);
  {
    GdiPlusRenderer renderer(f.model, f.clock, f.gdiplus);
    f.model.shown = {10, 15, 42};
    renderer.RenderFrame();  // no face yet: the hand still needs a pen
    renderer.RenderFace();
    renderer.RenderTick();
    // One pen and one brush after three stages: they are kept and reused between passes, while a
    // Graphics lasts for a single pass.
    EXPECT_EQ(f.gdiplus.live_pens, 1);
    EXPECT_EQ(f.gdiplus.live_brushes, 1);
    EXPECT_EQ(f.gdiplus.live_graphics, 0);
  }
  // The renderer owns the pen and the brush, so the end of its scope must bring both counts back
  // to zero.
  EXPECT_EQ(f.gdiplus.live_pens, 0);
  EXPECT_EQ(f.gdiplus.live_brushes, 0);
}

}  // namespace
}  // namespace velmorant
