#!/usr/bin/env bash
# Sets up the machine, builds and starts the clock.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --target velmorant-tool >/dev/null
# Until the desktop window lands, show what the clock's hint says now.
for language in 0 1 2; do
  build/release/tools/velmorant-tool/velmorant-tool hint --lang "$language" | tr -d '\r'
  printf '\n\n'
done
