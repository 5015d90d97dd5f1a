#!/usr/bin/env bash
# Runs the clock and xclock side by side on a virtual X server with a
# compositor, both 400 x 400 with a second hand, and reports for each the CPU
# time used, wake-ups per second (voluntary context switches) and resident
# memory over the measured span.
#   bash bench/desktop_cpu.sh [path/to/velmorant] [seconds]
set -euo pipefail
clock_bin=${1:-build/release/src/platform/gtk/velmorant}
seconds=${2:-60}
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

exec {display_fd}>"$work/display"
Xvfb -displayfd "$display_fd" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.05; done
export DISPLAY=:$(cat "$work/display")
picom --backend xrender >/dev/null 2>&1 &
pids+=($!)
sleep 1

mkdir -p "$work/home" "$work/run"
chmod 700 "$work/run"
# A 1280 x 800 screen gives the clock its default side of 400.
HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_RUNTIME_DIR=$work/run "$clock_bin" &
clock_pid=$!
pids+=("$clock_pid")
xclock -update 1 -render -geometry 400x400+0+0 &
xclock_pid=$!
pids+=("$xclock_pid")
sleep 3  # past start-up

# CPU time in microseconds, summed over the process's threads: schedstat
# counts nanoseconds on the CPU, finer than the 10 ms ticks of /proc/PID/stat.
cpu_us() { cat /proc/"$1"/task/*/schedstat | awk '{ sum += $1 } END { print int(sum / 1000) }'; }
switches() {
  cat /proc/"$1"/task/*/status | awk '/^voluntary_ctxt_switches/ { sum += $2 } END { print sum }'
}
rss_kb() { awk '/^VmRSS/ { print $2 }' "/proc/$1/status"; }

declare -A cpu0 sw0
for pid in "$clock_pid" "$xclock_pid"; do
  cpu0[$pid]=$(cpu_us "$pid")
  sw0[$pid]=$(switches "$pid")
done
sleep "$seconds"
printf '%-10s %12s %16s %10s\n' program "cpu ms/min" "wake-ups/s" "rss MB"
declare -A per_minute
for entry in "velmorant:$clock_pid" "xclock:$xclock_pid"; do
  name=${entry%%:*}
  pid=${entry##*:}
  used=$(( $(cpu_us "$pid") - cpu0[$pid] ))
  per_minute[$name]=$(( used * 60 / seconds / 1000 ))
  wakeups=$(awk -v n=$(( $(switches "$pid") - sw0[$pid] )) -v s="$seconds" 'BEGIN { printf "%.2f", n / s }')
  rss=$(awk -v k="$(rss_kb "$pid")" 'BEGIN { printf "%.1f", k / 1024 }')
  printf '%-10s %12s %16s %10s\n' "$name" "${per_minute[$name]}" "$wakeups" "$rss"
done
if (( per_minute[xclock] > 0 )); then
  awk -v a="${per_minute[velmorant]}" -v b="${per_minute[xclock]}" \
    'BEGIN { printf "cpu ratio velmorant / xclock: %.2f\n", a / b }'
fi
