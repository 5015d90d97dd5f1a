#!/usr/bin/env bash
# The end of the Windows session saves the settings: Velmorant.exe starts from
# a key imported with `reg import`, the key is deleted while it runs, and
# `wineboot --end-session` (WM_QUERYENDSESSION, then WM_ENDSESSION) must
# write it back, every value as the clock read it.
#
# Usage: wine_end_session_test.sh WINE_PREFIX path/to/Velmorant.exe
# Set VELMORANT_DESKTOP_KEEP=1 to keep the logs after a pass.

# Functions that run through wait_for and the trap look unreachable to it:
# shellcheck disable=SC2317
set -u
if [[ $# -ne 2 || ! -f $2 ]]; then
  echo "usage: $0 WINE_PREFIX path/to/Velmorant.exe" >&2
  exit 2
fi
exe=$(realpath "$2")
for tool in wine wineserver Xvfb xwininfo; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed: skipping"; exit 77; }
done
here=$(dirname "$0")
# shellcheck source-path=SCRIPTDIR source=wine_session.sh
source "$here/wine_session.sh"
wine_env "$1"
work=$(mktemp -d "${TMPDIR:-/tmp}/velmorant-end-session.XXXXXX")
# shellcheck source-path=SCRIPTDIR source=../../desktop/desktop_lib.sh
source "$here/../../desktop/desktop_lib.sh"
# shellcheck source-path=SCRIPTDIR source=wine_clock_lib.sh
source "$here/wine_clock_lib.sh"
trap wine_cleanup EXIT
trap 'exit 130' INT TERM HUP

# Every value the clock keeps, none at its default; "Path" is the clock's own.
stored=(
  "AutoRun REG_DWORD 0" "BKColor REG_DWORD 255" "BLB REG_DWORD 20" "BLT REG_DWORD 3"
  "Dots REG_DWORD 0" "DotsColor REG_DWORD 65280" "Fh REG_DWORD 300" "Frame REG_DWORD 0"
  "FrameColor REG_DWORD 1193046" "Fw REG_DWORD 300" "Fx REG_DWORD 123" "Fy REG_DWORD 45"
  "HandsColor REG_DWORD 3355443" "Hide REG_DWORD 0" "Language REG_DWORD 1"
  "OnTop REG_DWORD 1" "PinColor REG_DWORD 16711680" "Sec REG_DWORD 0"
  "SecColor REG_DWORD 8421504" "Spots REG_DWORD 0" "SpotsColor REG_DWORD 4210752"
  "Version REG_SZ 2"
)
{
  printf 'Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Brontavellicor\\Velmorant]\r\n'
  printf '"Path"="C:\\\\Elsewhere\\\\Velmorant.exe"\r\n'
  for entry in "${stored[@]}"; do
    read -r name type data <<<"$entry"
    if [[ $type == REG_DWORD ]]; then printf '"%s"=dword:%08x\r\n' "$name" "$data"
    else printf '"%s"="%s"\r\n' "$name" "$data"; fi
  done
} >"$work/seed.reg"

wine_prefix_ready || { fail "Wine prefix" "could not make $WINEPREFIX"; exit 1; }
start_xvfb 1280x800 || { fail "X server" "no Xvfb"; exit 1; }
wine_session_start
wine reg delete "$settings_key" /f >/dev/null 2>&1
wine reg import "Z:$work/seed.reg" >/dev/null 2>&1

start_copy clock
clock_pid=$copy_pid
clock_up() { clock_win=$(program_windows "Velmo Clock" | head -1) && [[ -n $clock_win ]]; }
if ! wait_for 20 clock_up; then
  fail "the clock starts from the imported key" "no window; stderr: $(cat "$work/clock.err")"
  exit 1
fi
expect_geometry "the clock starts from the imported key" "$clock_win" "123 45 300 300"

# Whatever is in the key after this, the clock wrote.
wine reg delete "$settings_key" /f >/dev/null 2>&1
if key_exists; then fail "the key is deleted under the running clock" "still there"; fi

wine wineboot --end-session </dev/null >"$work/wineboot.out" 2>&1
if wait_for 15 key_exists; then
  pass "the end of the session writes the key"
else
  fail "the end of the session writes the key" "no key; wineboot: $(cat "$work/wineboot.out")"
fi
# Every value, as the clock read it; the order of writing puts Fh last.
written() { [[ $(key_values | grep -v '^Path ') == "$(printf '%s\n' "${stored[@]}" | sort)" ]]; }
if wait_for 5 written; then
  pass "every value is written back as the clock read it, with Version 2"
else
  fail "every value is written back as the clock read it, with Version 2" \
    "$(diff <(printf '%s\n' "${stored[@]}" | sort) <(key_values | grep -v '^Path ') | tr '\n' '|')"
fi
# Under Wine, as on Windows, the program does not outlive the session.
if wait_for 15 ended "$clock_pid"; then
  wait_exit "$clock_pid" 0
  if [[ $exit_code == 0 ]]; then pass "the clock ends with the session, with 0"; else
    fail "the clock ends with the session, with 0" "exit $exit_code"
  fi
else
  fail "the clock ends with the session, with 0" "still running"
fi
path=$(key_values | sed -n 's/^Path REG_SZ //p')
if [[ $path == *'\Velmorant.exe' && $path != 'C:\Elsewhere\Velmorant.exe' ]]; then
  pass "\"Path\" is the running program's own"
else
  fail "\"Path\" is the running program's own" "'$path'"
fi

exit 0
