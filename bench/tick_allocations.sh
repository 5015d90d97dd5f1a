#!/usr/bin/env bash
# Looks for heap allocations inside RenderTick while the tick benchmark runs,
# for both back-ends at side 1080. The program's own code must allocate
# nothing on a tick (no operator new); cairo's rasteriser may still take
# transient buffers with malloc for long antialiased lines, freed in the call.
# The back-ends cache the second hand's coverage as it is first drawn; the
# benchmark fills that cache with whole frames before it times ticks, so the
# ticks seen here are ordinary ones.
# Needs valgrind and an optimised build: cmake --preset release && cmake --build --preset release
set -euo pipefail
cd "$(dirname "$0")/.."
bench=build/release/bench/velmorant-bench
out=$(mktemp)
trap 'rm -f "$out"' EXIT
status=0
for renderer in gdiplus direct2d; do
  valgrind --tool=callgrind --callgrind-out-file="$out" \
    --toggle-collect='velmorant::StageRenderer::RenderTick()' \
    "$bench" --benchmark_filter="^Tick/$renderer/1080\$" --benchmark_min_time=0.05 >/dev/null 2>&1
  report=$(callgrind_annotate --inclusive=yes --threshold=100 "$out")
  cpp_new=$(grep -c -E 'operator new' <<<"$report" || true)
  c_malloc=$(grep -c -E 'malloc\.c:malloc ' <<<"$report" || true)
  echo "$renderer: operator new reached: $cpp_new; malloc reached (inside cairo): $c_malloc"
  [[ $cpp_new == 0 ]] || status=1
done
exit $status
