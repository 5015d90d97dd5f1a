#!/usr/bin/env bash
# Runs a Windows test program under Wine on a private X server, with a Wine
# session of its own, and exits with the program's code (77: no Wine or Xvfb).
#
# Usage: wine_run.sh PREFIX PROGRAM [ARGUMENTS...]
set -u
if [[ $# -lt 2 ]]; then
  echo "usage: $0 PREFIX PROGRAM [ARGUMENTS...]" >&2
  exit 2
fi
for tool in wine wineserver Xvfb; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed: skipping"; exit 77; }
done
# shellcheck source=wine_session.sh
source "$(dirname "$0")/wine_session.sh"
wine_env "$1"
shift
log=$(mktemp)
xvfb_pid=
cleanup() {
  wine_session_stop
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -f "$log"
}
trap cleanup EXIT
wine_prefix_ready || { echo "could not make the Wine prefix $WINEPREFIX"; exit 1; }
start_xvfb 1280x800 "$log" || { echo "Xvfb did not start: $(cat "$log")"; exit 1; }
wine_session_start
wine "$@"
