#!/usr/bin/env bash
# Sets up this Debian 12 machine, builds the clock and starts it on the
# desktop (X11, or Wayland: a layer surface where the compositor has the layer
# shell, else through Xwayland). It runs until Exit in its menu.
set -euo pipefail
cd "$(dirname "$0")/.."

VELMORANT_DESKTOP_TESTS=0 bash tools/install-deps.sh
source tools/preset-lib.sh
configure_preset release
cmake --build --preset release --target velmorant
exec build/release/src/platform/gtk/velmorant
