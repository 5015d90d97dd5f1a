#include <benchmark/benchmark.h>

#include <string>

#include "platform/cairo/offscreen_dial.h"
#include "render/dial_geometry.h"

namespace velmorant {
namespace {

const LocalDateTime kMoment = LocalDateTime::FromParts(2024, 6, 4, 10, 15, 0);

// What a change of size or settings costs: the face, then the whole frame.
void FullRender(benchmark::State& state, BackendKind kind, int32_t side) {
  FixedClock clock(kMoment);
  OffscreenDial dial(side, clock, kind);
  for (auto _ : state) {
    dial.Renderer().RenderFace();
    dial.Renderer().RenderFrame();
  }
}

// What the clock costs every second: restore the old hand, draw the new one.
// The first minute fills the cache of the hand's coverage; it is drawn here
// through whole frames, outside RenderTick, so that the allocation check sees
// only ordinary ticks.
void Tick(benchmark::State& state, BackendKind kind, int32_t side) {
  FixedClock clock(kMoment);
  OffscreenDial dial(side, clock, kind);
  dial.RenderShown();
  for (int second = 1; second <= 60; ++second) {
    clock.Set(kMoment + std::chrono::seconds(second % 60));
    dial.Renderer().RenderFrame();
  }
  int second = 0;
  for (auto _ : state) {
    second = (second + 1) % 60;  // the hour and minute stay, so every tick is ordinary
    clock.Set(kMoment + std::chrono::seconds(second));
    dial.Renderer().RenderTick();
  }
  state.counters["span_cache_bytes"] = static_cast<double>(dial.CachedSpanBytes());
}

void Geometry(benchmark::State& state, int32_t side) {
  DialGeometry geometry;
  for (auto _ : state) {
    BuildDialGeometry(side, geometry);
    benchmark::DoNotOptimize(geometry);
  }
}

const bool kRegistered = [] {
  for (const int32_t side : {255, 400, 1080}) {
    for (const auto& [kind, name] : {std::pair{BackendKind::GdiPlus, "gdiplus"},
                                     std::pair{BackendKind::Direct2D, "direct2d"}}) {
      const std::string suffix = std::string(name) + "/" + std::to_string(side);
      benchmark::RegisterBenchmark(("FullRender/" + suffix).c_str(), FullRender, kind, side);
      benchmark::RegisterBenchmark(("Tick/" + suffix).c_str(), Tick, kind, side);
    }
    benchmark::RegisterBenchmark(("BuildDialGeometry/" + std::to_string(side)).c_str(), Geometry,
                                 side);
  }
  return true;
}();

}  // namespace
}  // namespace velmorant
