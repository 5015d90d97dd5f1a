#!/usr/bin/env bash
# Sets up the machine, builds and runs every test. With --preset asan the
# same tests run under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

preset=default
if [[ ${1:-} == --preset ]]; then preset=$2; fi

bash tools/install-deps.sh
source tools/preset-lib.sh
# Warnings fail the build wherever tests decide whether work lands.
export VELMORANT_WERROR=ON
# Ninja builds on every core; the tests run as many at a time.
jobs=$(nproc)
# The GTK dialog tests need a display: give them a virtual one.
linux_tests() {
  if command -v xvfb-run >/dev/null; then
    xvfb-run -a ctest --preset "$1" --parallel "$jobs"
  else
    ctest --preset "$1" --parallel "$jobs"
  fi
}

configure_preset "$preset"
if [[ $preset != default ]]; then
  cmake --build --preset "$preset"
  linux_tests "$preset"
  exit
fi

# Then the core, the tool and their tests built with clang, and the Windows
# program cross-built with mingw-w64, its tests run under Wine (each Windows
# test brings its own X server and Wine session). The Windows build draws
# its icons with the tool built here for this machine, and starts as soon as
# that is there: it and its tests take longest, and go on beside the rest
# (most of whose time the desktop tests spend waiting for their desktops).
# The clang build comes last and yields to the tests still running.
configure_preset clang
configure_preset windows -DVELMORANT_HOST_TOOL="$PWD/build/default/tools/velmorant-tool/velmorant-tool" \
  -DVELMORANT_HOST_REG_TRAVEL="$PWD/build/default/tests/velmorant-reg-travel"
cmake --build --preset default --target velmorant-tool velmorant-reg-travel
windows_log=build/windows/tests.log
(cmake --build --preset windows && ctest --preset windows --parallel "$jobs") \
  >"$windows_log" 2>&1 &
windows=$!
failed=()
{ cmake --build --preset default && linux_tests default; } || failed+=(default)
{ nice -n 10 cmake --build --preset clang && ctest --preset clang --parallel "$jobs"; } ||
  failed+=(clang)
wait "$windows" || failed+=(windows)
echo "--- the Windows build and its tests under Wine ($windows_log)"
cat "$windows_log"
if ((${#failed[@]} > 0)); then
  echo "failed: ${failed[*]}" >&2
  exit 1
fi
