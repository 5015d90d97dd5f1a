#include <benchmark/benchmark.h>

#include "calendar/time_hint.h"

namespace velmorant {
namespace {

// The hint is composed each time the pointer enters the clock.
void BM_BuildTimeHint(benchmark::State& state) {
  FixedClock clock(LocalDateTime::FromParts(2027, 12, 31, 23, 59, 59));
  const auto language = static_cast<LanguageId>(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(BuildTimeHint(clock, language));
}
BENCHMARK(BM_BuildTimeHint)->Name("BuildTimeHint")->Arg(0)->Arg(2);

}  // namespace
}  // namespace velmorant
