// The dial drawn into real pixels with cairo, through both back-ends.
#include <gtest/gtest.h>

#include "platform/cairo/offscreen_dial.h"
#include "render/dial_geometry.h"

namespace velmorant {
namespace {

constexpr BackendKind kBackends[] = {BackendKind::GdiPlus, BackendKind::Direct2D};

const char* Name(BackendKind kind) { return kind == BackendKind::GdiPlus ? "gdiplus" : "direct2d"; }

uint32_t Alpha(uint32_t pixel) { return pixel >> 24; }

TEST(RenderPixels, DefaultFaceAtSide400) {
  for (const BackendKind kind : kBackends) {
    SCOPED_TRACE(Name(kind));
    FixedClock clock(LocalDateTime::FromParts(2024, 6, 4, 10, 15, 42));
    OffscreenDial dial(400, clock, kind);
    dial.RenderShown();
    const PixelBitmap& frame = dial.Model().FrameBitmap;

    for (auto [x, y] : {std::pair{0, 0}, {399, 0}, {0, 399}, {399, 399}, {30, 30}, {370, 370}}) {
      EXPECT_EQ(frame.At(x, y), 0u) << x << "," << y;
    }
    // The pin is opaque cream (PinColor 0xF0FBFF: red FF, green FB, blue F0).
    // The hub of the second hand covers the very centre, so look beside it.
    EXPECT_EQ(frame.At(200, 200 + 8), 0xFFFFFBF0u);
    // The hub is the second hand's orange.
    EXPECT_EQ(frame.At(200, 200), 0xFFFF7F00u);
    // Between the marks the back face alone: alpha 128, premultiplied blue.
    const uint32_t back = frame.At(100, 200);
    EXPECT_EQ(Alpha(back), 128u);
    EXPECT_EQ(back & 0xFF, 0x40u);  // blue 0x80 at half alpha
  }
}

TEST(RenderPixels, BackLevelsAndFrameRing) {
  for (const BackendKind kind : kBackends) {
    SCOPED_TRACE(Name(kind));
    FixedClock clock(LocalDateTime::FromParts(2024, 6, 4, 10, 15, 42));
    OffscreenDial dial(400, clock, kind);
    dial.Model().settings.SetBackLevel(32);
    dial.RenderShown();
    EXPECT_EQ(dial.Model().FrameBitmap.At(100, 200), 0u);  // invisible back face
    EXPECT_EQ(Alpha(dial.Model().FrameBitmap.At(200, 6)), 255u);  // the ring stays

    dial.Model().settings.SetBackLevel(0);
    dial.Model().settings.Frame = false;
    dial.RenderShown();
    EXPECT_EQ(Alpha(dial.Model().FrameBitmap.At(100, 200)), 255u);
    // Without the ring the back face reaches the edge of the square.
    EXPECT_GT(Alpha(dial.Model().FrameBitmap.At(200, 1)), 0u);
    EXPECT_EQ(dial.Model().FrameBitmap.At(200, 6) & 0xFFFFFF, 0x004080u);
  }
}

int DifferingPixels(const PixelBitmap& a, const PixelBitmap& b, int32_t side) {
  int differing = 0;
  for (int32_t y = 0; y < side; ++y) {
    for (int32_t x = 0; x < side; ++x) differing += a.At(x, y) != b.At(x, y);
  }
  return differing;
}

// Runs a clock tick by tick beside one that is drawn whole, and compares the
// two frames whenever `compare_at` says so.
void ExpectTicksMatchFullRenders(BackendKind kind, int32_t side, bool second_hand,
                                 LocalDateTime start, int ticks, int compare_every) {
  SCOPED_TRACE(testing::Message() << Name(kind) << " side " << side << " sec " << second_hand);
  FixedClock clock(start);
  OffscreenDial ticking(side, clock, kind);
  ticking.Model().settings.Sec = second_hand;
  ticking.RenderShown();
  FixedClock whole_clock(start);
  OffscreenDial whole(side, whole_clock, kind);
  whole.Model().settings.Sec = second_hand;
  int mismatched_frames = 0;
  for (int tick = 1; tick <= ticks; ++tick) {
    clock.Advance(std::chrono::seconds(1));
    ticking.Renderer().RenderTick();
    if (tick % compare_every != 0 && tick != ticks) continue;
    whole_clock.Set(clock.Now());
    whole.RenderShown();
    const int differing =
        DifferingPixels(ticking.Model().FrameBitmap, whole.Model().FrameBitmap, side);
    if (differing != 0 && ++mismatched_frames <= 3) {
      ADD_FAILURE() << differing << " pixels differ after tick " << tick;
    }
  }
  EXPECT_EQ(mismatched_frames, 0);
}

// The second hand is erased by restoring two rectangles from the face. A pixel
// of it outside them stays as a ghost until the face is next redrawn, so a
// frame built by a minute of ticks must equal a frame drawn whole.
TEST(RenderPixels, TicksLeaveNoGhostAtAnySize) {
  for (const BackendKind kind : kBackends) {
    for (const int32_t side : {255, 256, 260, 263, 280, 300, 333, 400, 517, 640, 1080}) {
      ExpectTicksMatchFullRenders(kind, side, true, LocalDateTime::FromParts(2024, 6, 4, 10, 58, 0),
                                  59, 59);
    }
  }
}

// An hour of ticks across the change of hour, with the frame compared at the
// end of every minute and around the change.
TEST(RenderPixels, AnHourOfTicksAcrossTheChangeOfHour) {
  for (const BackendKind kind : kBackends) {
    for (const bool second_hand : {true, false}) {
      ExpectTicksMatchFullRenders(kind, 400, second_hand,
                                  LocalDateTime::FromParts(2024, 6, 4, 10, 30, 30), 3600, 59);
    }
  }
}

// The back-ends cache the second hand's coverage. Ticks on one dial across
// changes of size and settings must each match a frame drawn whole, as they
// would not if a change left something cached from before it in use.
TEST(RenderPixels, TicksAfterChangesOfSizeAndSettingsMatchFullRenders) {
  struct Phase {
    int32_t side;
    ColorRef second_hand;
    bool frame;
    bool sec;
  };
  const Phase phases[] = {
      {400, 0x007FFF, true, true},
      {300, 0x20C040, true, true},
      {400, 0x20C040, true, false},
      {400, 0x007FFF, false, true},
  };
  const LocalDateTime start = LocalDateTime::FromParts(2024, 6, 4, 10, 15, 30);
  for (const BackendKind kind : kBackends) {
    FixedClock clock(start);
    OffscreenDial ticking(400, clock, kind);
    FixedClock whole_clock(start);
    OffscreenDial whole(400, whole_clock, kind);
    for (const Phase& phase : phases) {
      SCOPED_TRACE(testing::Message() << Name(kind) << " side " << phase.side << " sec "
                                      << phase.sec);
      for (OffscreenDial* dial : {&ticking, &whole}) {
        dial->Model().settings.SecColor = phase.second_hand;
        dial->Model().settings.Frame = phase.frame;
        dial->Model().settings.Sec = phase.sec;
        dial->Model().placement = {0, 0, phase.side, phase.side};
        BuildDialGeometry(phase.side, dial->Model().geometry);
      }
      ticking.RenderShown();
      int mismatched_frames = 0;
      for (int tick = 1; tick <= 60; ++tick) {
        clock.Advance(std::chrono::seconds(1));
        ticking.Renderer().RenderTick();
        if (tick % 7 != 0 && tick != 60) continue;
        whole_clock.Set(clock.Now());
        whole.RenderShown();
        const int differing =
            DifferingPixels(ticking.Model().FrameBitmap, whole.Model().FrameBitmap, phase.side);
        if (differing != 0 && ++mismatched_frames <= 3) {
          ADD_FAILURE() << differing << " pixels differ after tick " << tick;
        }
      }
      EXPECT_EQ(mismatched_frames, 0);
    }
  }
}

}  // namespace
}  // namespace velmorant
