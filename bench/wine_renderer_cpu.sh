#!/usr/bin/env bash
# What the Windows clock costs under Wine with each renderer. Velmorant.exe
# runs alone on a private Xvfb, 400 x 400 with a second hand, first as Wine
# presents a fresh prefix (composition off: GDI+), then presented as Windows
# 10 (composition on: the Direct2D renderer, which under Wine draws on its
# GDI+ canvas rather than through Wine's Direct2D). For each: CPU seconds of
# the clock's process over the span, with wineserver's and the X server's
# beside it, and its resident memory when the span starts, when it ends and
# at its peak; then the ratios Direct2D / GDI+ of the clock's CPU and final
# memory.
#   bash bench/wine_renderer_cpu.sh [path/to/Velmorant.exe] [seconds] [runs]
# VELMORANT_WINE_PREFIX names a prefix to use (its clock settings are
# cleared); by default a fresh one is made and removed.
set -euo pipefail
exe=$(realpath "${1:-build/windows-release/src/platform/win32/Velmorant.exe}")
seconds=${2:-30}
runs=${3:-1}
here=$(cd "$(dirname "$0")" && pwd)
for tool in wine wineserver Xvfb; do
  command -v "$tool" >/dev/null || { echo "needs $tool" >&2; exit 1; }
done
[[ -f $exe ]] || { echo "no $exe" >&2; exit 1; }
work=$(mktemp -d)
prefix=${VELMORANT_WINE_PREFIX:-$work/prefix}

# shellcheck source-path=SCRIPTDIR source=process_stats.sh
source "$here/process_stats.sh"
# shellcheck source-path=SCRIPTDIR source=../tests/platform/win32/wine_session.sh
source "$here/../tests/platform/win32/wine_session.sh"
wine_env "$prefix"

xvfb_pid=
clock_pid=
stop_all() {
  if [[ -n $clock_pid ]]; then kill "$clock_pid" 2>/dev/null || true; fi
  wine_session_stop || true
  if [[ -n $clock_pid ]]; then wait "$clock_pid" 2>/dev/null || true; fi
  clock_pid=
}
trap 'stop_all; [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null; rm -rf "$work"' EXIT
trap 'exit 130' INT TERM HUP

# Wine finds a program's own settings by the name of its file.
app_defaults="HKCU\\Software\\Wine\\AppDefaults\\$(basename "$exe")"
readonly app_defaults
readonly settings_key='HKCU\Software\Brontavellicor\Velmorant'

wine_prefix_ready || { echo "could not make the Wine prefix $WINEPREFIX" >&2; exit 1; }
# 1280 x 800 gives the clock its default side of 400.
start_xvfb 1280x800 "$work/xvfb.log" || { echo "Xvfb did not start" >&2; exit 1; }

# This prefix's wineserver: others may run beside it.
prefix_server() {
  local pid
  for pid in $(pgrep -x 'wineserver(64)?'); do
    tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX" &&
      { echo "$pid"; return; }
  done
}
hwm_kb() { awk '/^VmHWM/ { print $2 }' "/proc/$1/status"; }
mb() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }
seconds_of() { awk -v u="$1" 'BEGIN { printf "%.2f", u / 1e6 }'; }

# Runs the clock with one renderer for the span; prints "renderer cpu_us
# wineserver_us xvfb_us rss_start_kb rss_end_kb hwm_kb".
measure() {  # gdiplus | direct2d
  wine_session_start || true
  wine reg delete "$settings_key" /f >/dev/null 2>&1 || true
  if [[ $1 == direct2d ]]; then
    wine reg add "$app_defaults" /v Version /d win10 /f >/dev/null 2>&1
  else
    wine reg delete "$app_defaults" /f >/dev/null 2>&1 || true
  fi
  VELMORANT_TRACE=1 wine "$exe" >/dev/null 2>"$work/clock.err" &
  clock_pid=$!
  for _ in $(seq 300); do grep -aqs 'velmorant: renderer' "$work/clock.err" && break; sleep 0.05; done
  local chosen
  chosen=$(grep -ao 'renderer [a-z0-9]*' "$work/clock.err" | head -1 | cut -d' ' -f2)
  [[ $chosen == "$1" ]] || { echo "asked for $1, the clock chose '${chosen:-nothing}'" >&2; exit 1; }
  sleep 3  # past start-up
  local server
  server=$(prefix_server)
  local c0 w0=0 x0 rss0
  c0=$(cpu_us "$clock_pid")
  [[ -n $server ]] && w0=$(cpu_us "$server")
  x0=$(cpu_us "$xvfb_pid")
  rss0=$(rss_kb "$clock_pid")
  sleep "$seconds"
  local c1 w1=0 x1 rss1 hwm
  c1=$(cpu_us "$clock_pid")
  [[ -n $server ]] && w1=$(cpu_us "$server")
  x1=$(cpu_us "$xvfb_pid")
  rss1=$(rss_kb "$clock_pid")
  hwm=$(hwm_kb "$clock_pid")
  stop_all
  echo "$1 $((c1 - c0)) $((w1 - w0)) $((x1 - x0)) $rss0 $rss1 $hwm"
}

echo "CPU seconds over ${seconds} s after start-up; resident memory of the clock's process in MB"
printf '%-4s %-9s %7s %11s %7s %10s %9s %8s\n' \
  run renderer clock wineserver Xvfb "rss start" "rss end" "rss peak"
for ((run = 1; run <= runs; run++)); do
  declare -A cpu=() rss=()
  for renderer in gdiplus direct2d; do
    measure "$renderer" >"$work/result"
    read -r _ c w x r0 r1 peak <"$work/result"
    cpu[$renderer]=$c
    rss[$renderer]=$r1
    printf '%-4s %-9s %7s %11s %7s %10s %9s %8s\n' "$run" "$renderer" "$(seconds_of "$c")" \
      "$(seconds_of "$w")" "$(seconds_of "$x")" "$(mb "$r0")" "$(mb "$r1")" "$(mb "$peak")"
  done
  echo "run $run: direct2d / gdiplus, clock CPU $(awk -v a="${cpu[direct2d]}" -v b="${cpu[gdiplus]}" \
    'BEGIN { printf "%.2f", a / b }'), final rss $(awk -v a="${rss[direct2d]}" \
    -v b="${rss[gdiplus]}" 'BEGIN { printf "%.2f", a / b }')"
done
wine reg delete "$app_defaults" /f >/dev/null 2>&1 || true
