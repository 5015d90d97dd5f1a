#!/usr/bin/env bash
# What an idle clock costs the whole desktop, beside xclock. xclock draws on
# the server's side, so the X server's and the compositor's CPU count for both
# programs: each runs alone on a fresh Xvfb with picom, 400 x 400 with a second
# hand, and an idle server and compositor measured for the same span are
# subtracted. Reports CPU ms per minute of the client, the server, the
# compositor and their total, the client's wake-ups per second (voluntary
# context switches) and resident memory, for every run, then the ratio of
# the totals.
#   bash bench/desktop_cpu.sh [path/to/velmorant] [seconds] [runs]
set -euo pipefail
clock_bin=${1:-build/release/src/platform/gtk/velmorant}
seconds=${2:-60}
runs=${3:-3}
for tool in Xvfb picom xclock; do
  command -v "$tool" >/dev/null || { echo "needs $tool" >&2; exit 1; }
done
work=$(mktemp -d)
pids=()
stop_all() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  pids=()
}
trap 'stop_all; rm -rf "$work"' EXIT

source "$(dirname "$0")/process_stats.sh"

# Measures one program (or none) alone on a new desktop; prints
# "client server compositor wakeups rss_mb" with CPU in ms per minute.
measure() {
  local program=$1 display_fd server compositor client=
  rm -f "$work/display"
  exec {display_fd}>"$work/display"
  Xvfb -displayfd "$display_fd" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
  server=$!
  pids+=("$server")
  exec {display_fd}>&-
  for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.05; done
  export DISPLAY=:$(cat "$work/display")
  picom --backend xrender >/dev/null 2>&1 &
  compositor=$!
  pids+=("$compositor")
  sleep 1
  rm -rf "$work/home" "$work/run"
  mkdir -p "$work/home" "$work/run"
  chmod 700 "$work/run"
  case $program in
    velmorant)  # a 1280 x 800 screen gives the clock its default side of 400
      HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_RUNTIME_DIR=$work/run \
        "$clock_bin" >/dev/null 2>&1 &
      client=$! ;;
    xclock)
      xclock -update 1 -render -geometry 400x400+880+0 >/dev/null 2>&1 &
      client=$! ;;
  esac
  [[ -n $client ]] && pids+=("$client")
  sleep 3  # past start-up
  local s0 c0 p0=0 w0=0
  s0=$(cpu_us "$server")
  c0=$(cpu_us "$compositor")
  if [[ -n $client ]]; then p0=$(cpu_us "$client"); w0=$(switches "$client"); fi
  sleep "$seconds"
  local s1 c1 p1=0 w1=0 rss=0
  s1=$(cpu_us "$server")
  c1=$(cpu_us "$compositor")
  if [[ -n $client ]]; then
    p1=$(cpu_us "$client")
    w1=$(switches "$client")
    rss=$(rss_kb "$client")
  fi
  stop_all
  echo "$(per_minute $((p1 - p0))) $(per_minute $((s1 - s0))) $(per_minute $((c1 - c0)))" \
    "$(awk -v n=$((w1 - w0)) -v s="$seconds" 'BEGIN { printf "%.2f", n / s }')" \
    "$(awk -v k="$rss" 'BEGIN { printf "%.1f", k / 1024 }')"
}

echo "CPU in ms per minute over ${seconds} s; server and compositor less an idle desktop"
printf '%-4s %-10s %7s %7s %11s %7s %11s %7s\n' \
  run program client server compositor total "wake-ups/s" "rss MB"
ratios=()
for ((run = 1; run <= runs; run++)); do
  read -r _ idle_server idle_compositor _ _ < <(measure none)
  declare -A total=()
  for program in velmorant xclock; do
    read -r client server compositor wakeups rss < <(measure "$program")
    server=$((server - idle_server))
    compositor=$((compositor - idle_compositor))
    total[$program]=$((client + server + compositor))
    printf '%-4s %-10s %7s %7s %11s %7s %11s %7s\n' "$run" "$program" "$client" "$server" \
      "$compositor" "${total[$program]}" "$wakeups" "$rss"
  done
  if ((total[xclock] > 0)); then
    ratios+=("$(awk -v a="${total[velmorant]}" -v b="${total[xclock]}" 'BEGIN { printf "%.2f", a / b }')")
  fi
done
echo "total ratio velmorant / xclock, per run: ${ratios[*]}"
