#!/usr/bin/env bash
# Sets up the machine, builds and runs every test. With --preset asan the
# same tests run under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

preset=default
if [[ ${1:-} == --preset ]]; then preset=$2; fi

bash tools/install-deps.sh
# Warnings fail the build wherever tests decide whether work lands.
export VELMORANT_WERROR=ON
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
# The GTK dialog tests need a display: give them a virtual one.
if command -v xvfb-run >/dev/null; then
  xvfb-run -a ctest --preset "$preset"
else
  ctest --preset "$preset"
fi

# Then the core, the tool and their tests built with clang, and the Windows
# program cross-built with mingw-w64, its tests run under Wine (each Windows
# test brings its own X server and Wine session).
if [[ $preset == default ]]; then
  for extra in clang windows; do
    cmake --preset "$extra" >/dev/null
    cmake --build --preset "$extra"
    ctest --preset "$extra"
  done
fi
