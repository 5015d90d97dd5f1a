#!/usr/bin/env bash
# The settings travel between the two systems: a key that the Linux settings
# store writes to its .reg file, imported into Wine's registry with regedit,
# is what Velmorant.exe starts from; and the key Velmorant.exe saves,
# exported with regedit, is what the Linux settings store reads.
#
# Usage: settings_travel_test.sh WINE_PREFIX path/to/Velmorant.exe path/to/velmorant-reg-travel
# The trap's function looks unreachable to it:
# shellcheck disable=SC2317
set -u
if [[ $# -ne 3 || ! -f $2 || ! -x $3 ]]; then
  echo "usage: $0 WINE_PREFIX path/to/Velmorant.exe path/to/velmorant-reg-travel" >&2
  exit 2
fi
for tool in wine wineserver Xvfb xwininfo; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed: skipping"; exit 77; }
done
exe=$(realpath "$2")
travel=$(realpath "$3")
# shellcheck source=wine_session.sh
source "$(dirname "$0")/wine_session.sh"
wine_env "$1"
work=$(mktemp -d "${TMPDIR:-/tmp}/velmorant-travel.XXXXXX")
xvfb_pid=
clock_pid=
passed=0
failed=0
cleanup() {
  local status=$?
  [[ -n $clock_pid ]] && kill "$clock_pid" 2>/dev/null
  wine_session_stop
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  if ((failed > 0 || status != 0)); then echo "files kept in $work"; else rm -rf "$work"; fi
  echo "$passed passed, $failed failed"
  ((failed > 0 && status == 0)) && status=1
  exit "$status"
}
trap cleanup EXIT
pass() { passed=$((passed + 1)); echo "ok - $1"; }
fail() { failed=$((failed + 1)); echo "not ok - $1: ${*:2}"; }

wine_prefix_ready || { fail "Wine prefix" "could not make $WINEPREFIX"; exit 1; }
start_xvfb 1280x800 "$work/xvfb.log" || { fail "X server" "no Xvfb"; exit 1; }
wine_session_start
readonly key='HKCU\Software\Brontavellicor\Velmorant'
wine reg delete "$key" /f >/dev/null 2>&1

# Linux to Windows: place 123, 45, side 300, Persian, a red back face at
# blending level 20, no second hand.
"$travel" save "$work/linux.reg" 123 45 300 0 0x0000ff 20 0
wine regedit /S "Z:$work/linux.reg" </dev/null >/dev/null 2>&1
# The "Path" under a Persian folder goes in with regedit /S and comes back out
# with regedit /E exactly, before the clock writes its own.
wine regedit /E "Z:$work/imported.reg" 'HKEY_CURRENT_USER\Software\Brontavellicor\Velmorant' \
  </dev/null >/dev/null 2>&1
persian_path='C:\Programme\ساعت\Velmorant.exe'
if [[ $("$travel" path "$work/imported.reg") == "$persian_path" ]]; then
  pass "a Persian \"Path\" survives regedit /S and /E"
else
  fail "a Persian \"Path\" survives regedit /S and /E" \
    "read back '$("$travel" path "$work/imported.reg")'"
fi
VELMORANT_TRACE=1 wine "$exe" >"$work/clock.out" 2>&1 &
clock_pid=$!
clock_geometry() {
  local id
  id=$(timeout 5 xwininfo -root -children 2>/dev/null | awk '/"Velmo Clock": \("velmorant.exe"/ {print $1; exit}')
  [[ -n $id ]] || return 1
  timeout 5 xwininfo -id "$id" | awk '/Absolute upper-left X/ {x = $NF}
    /Absolute upper-left Y/ {y = $NF} /^ *Width:/ {w = $NF} /^ *Height:/ {h = $NF}
    END {print x, y, w, h}'
}
placed() { [[ $(clock_geometry) == "123 45 300 300" ]]; }
tries=200
until placed; do
  ((tries-- > 0)) || break
  sleep 0.05
done
if placed; then pass "the key from Linux places the Windows clock at 123, 45, side 300"
else fail "the key from Linux places the Windows clock at 123, 45, side 300" "$(clock_geometry)"; fi

# The clock saves what it read when it is asked to close.
wine taskkill /IM Velmorant.exe >/dev/null 2>&1
tries=300
while kill -0 "$clock_pid" 2>/dev/null; do
  ((tries-- > 0)) || { kill -KILL "$clock_pid"; break; }
  sleep 0.05
done
wait "$clock_pid"
code=$?
clock_pid=
if [[ $code == 0 ]]; then pass "closing the clock ends it with 0"; else
  fail "closing the clock ends it with 0" "exit $code"
fi

# Windows to Linux: the key as Velmorant.exe left it, exported by regedit
# (UTF-16 with a byte order mark), read by the Linux settings store.
wine regedit /E "Z:$work/windows.reg" 'HKEY_CURRENT_USER\Software\Brontavellicor\Velmorant' \
  </dev/null >/dev/null 2>&1
read_back=$("$travel" load "$work/windows.reg")
if [[ $read_back == "123 45 300 0 0x0000ff 20 0" ]]; then
  pass "the key from Windows reads on Linux as the same place, size, language and face"
else
  fail "the key from Windows reads on Linux as the same place, size, language and face" \
    "read '$read_back'; export starts $(head -c 64 "$work/windows.reg" | od -An -c | head -2 | tr -s ' ')"
fi
exit 0
