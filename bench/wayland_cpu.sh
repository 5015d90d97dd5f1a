#!/usr/bin/env bash
# What an idle clock costs the whole desktop on Wayland, beside xclock: the
# clock as a native layer surface on a headless sway, xclock as an X11 client
# of sway's Xwayland. Both are 400 x 400 with a second hand (a 1280 x 800
# output gives the clock its default side of 400). Sway's CPU counts for both
# programs and Xwayland's for xclock, whose server it is. Each program runs
# alone on a fresh sway; an idle sway (with Xwayland, for xclock) measured for
# the same span is subtracted. Reports CPU ms per minute of the client, sway,
# Xwayland and their total, the client's wake-ups per second (voluntary
# context switches) and resident memory, for every run, then the medians and
# the ratio of the median totals.
#   bash bench/wayland_cpu.sh [path/to/velmorant] [seconds] [runs]
# Runs as root (sway runs as a scratch user) or as a user who may start sway.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
clock_bin=${1:-build/release/src/platform/gtk/velmorant}
seconds=${2:-60}
runs=${3:-3}

source "$here/process_stats.sh"

# One measurement on a sway of its own, in a child invocation of this script:
# sway_lib names its scratch user and wayvnc port after the shell's pid and
# sets traps of its own, so one script starts one sway. Prints
# "result: client sway xwayland wakeups rss_mb" with CPU in ms per minute.
measure_one() {  # none | velmorant | none-x | xclock
  local program=$1
  # shellcheck source-path=SCRIPTDIR source=../tests/desktop/desktop_lib.sh
  source "$here/../tests/desktop/desktop_lib.sh"
  # shellcheck source-path=SCRIPTDIR source=../tests/desktop/sway_lib.sh
  source "$here/../tests/desktop/sway_lib.sh"
  sway_requirements /usr/bin/convert || exit 77
  screen_w=1280 screen_h=800 bg='#204060'
  # Lazy Xwayland would start only with xclock and be missing from its idle
  # baseline: force it up with sway.
  case $program in none-x | xclock) sway_xwayland=force ;; *) sway_xwayland=disable ;; esac
  sway_config_extra='for_window [class="XClock"] floating enable, move position 880 0'
  # sway_lib takes a path with "lock" in it for the Wayland socket's lock file.
  sway_start "wayland-cpu-${program/xclock/x11}" "$clock_bin"
  # The pointer off the clock, in the corner the screenshot leaves out.
  # shellcheck disable=SC2119
  pointer
  # Then wayvnc goes: even with no viewer it keeps a screen copy pending, so
  # sway would copy the output for it on every frame that changes, a cost
  # that grows with the client's damage and that no idle baseline cancels.
  local vnc
  vnc=$(cat "$XDG_RUNTIME_DIR/wayvnc.pid")
  kill -TERM "$vnc"
  wait_for 5 ended "$vnc" || { echo "wayvnc did not end"; exit 1; }

  local xwayland='' client='' display
  if [[ $sway_xwayland == force ]]; then
    # Xwayland is forked twice away from sway: it is the one that inherited
    # this session's runtime folder.
    xwayland_pid() {
      local pid
      for pid in $(pgrep -x Xwayland); do
        tr '\0' '\n' 2>/dev/null <"/proc/$pid/environ" |
          grep -qxF "XDG_RUNTIME_DIR=$XDG_RUNTIME_DIR" && { echo "$pid"; return 0; }
      done
      return 1
    }
    wait_for 15 xwayland_pid >/dev/null || { echo "Xwayland did not start"; exit 1; }
    xwayland=$(xwayland_pid)
    display=$(tr '\0' '\n' <"/proc/$xwayland/cmdline" | sed -n 2p)
    [[ $display == :* ]] || { echo "no display in Xwayland's command line"; exit 1; }
  fi
  case $program in
    velmorant)
      as_user "$XDG_RUNTIME_DIR/client.pid" env -u VELMORANT_TRACE "$bin" >"$work/client.err" 2>&1 & ;;
    xclock)  # drawn with Xrender, xclock's default
      as_user "$XDG_RUNTIME_DIR/client.pid" env DISPLAY="$display" xclock -update 1 -geometry 400x400 \
        >"$work/client.err" 2>&1 & ;;
  esac
  if [[ $program == velmorant || $program == xclock ]]; then
    wait_for 10 test -s "$XDG_RUNTIME_DIR/client.pid" || { echo "$program did not start"; exit 1; }
    client=$(cat "$XDG_RUNTIME_DIR/client.pid")
    started+=("$client")
  fi
  sleep 3  # past start-up

  local s0 s1 x0=0 x1=0 p0=0 p1=0 w0=0 w1=0 rss=0
  s0=$(cpu_us "$sway_pid")
  [[ -n $xwayland ]] && x0=$(cpu_us "$xwayland")
  [[ -n $client ]] && p0=$(cpu_us "$client") && w0=$(switches "$client")
  sleep "$seconds"
  s1=$(cpu_us "$sway_pid")
  [[ -n $xwayland ]] && x1=$(cpu_us "$xwayland")
  if [[ -n $client ]]; then
    running "$client" || { echo "$program ended: $(head -3 "$work/client.err")"; exit 1; }
    p1=$(cpu_us "$client")
    w1=$(switches "$client")
    rss=$(rss_kb "$client")
    # What was measured is a 400 x 400 face at the top right: anything else
    # would make the numbers meaningless.
    local box
    shot "$program"
    box=$(/usr/bin/convert "$shots/$program.png" -fill "$bg" \
      -draw "rectangle $((screen_w - 24)),$((screen_h - 24)) $screen_w,$screen_h" \
      -bordercolor "$bg" -border 1 -trim \
      -format '%[fx:page.x-1] %[fx:page.y-1] %w %h' info: 2>/dev/null)
    [[ $box == "880 0 400 400" ]] || { echo "$program shows at $box, not 880 0 400 400"; exit 1; }
  fi
  echo "result: $(per_minute $((p1 - p0))) $(per_minute $((s1 - s0))) $(per_minute $((x1 - x0)))" \
    "$(awk -v n=$((w1 - w0)) -v s="$seconds" 'BEGIN { printf "%.2f", n / s }')" \
    "$(awk -v k="$rss" 'BEGIN { printf "%.1f", k / 1024 }')"
}

if [[ -n ${wayland_cpu_measure:-} ]]; then
  measure_one "$wayland_cpu_measure"
  exit 0
fi

for tool in sway Xwayland xclock wayvnc grim; do
  command -v "$tool" >/dev/null || { echo "needs $tool" >&2; exit 1; }
done
[[ -x $clock_bin ]] || { echo "no clock at $clock_bin" >&2; exit 1; }

measure() {  # program: its result line's fields
  local out
  out=$(wayland_cpu_measure=$1 bash "$0" "$clock_bin" "$seconds" 2>&1)
  if ! grep -q '^result: ' <<<"$out"; then
    echo "measuring $1 failed:" >&2
    echo "$out" >&2
    exit 1
  fi
  sed -n 's/^result: //p' <<<"$out"
}
median() {  # printf format, values
  local format=$1
  shift
  printf '%s\n' "$@" | sort -g |
    awk -v f="$format" '{ v[NR] = $1 } END { printf f "\n", (v[int((NR + 1) / 2)] + v[int(NR / 2) + 1]) / 2 }'
}

row='%-7s %-10s %7s %7s %9s %7s %11s %7s\n'
echo "CPU in ms per minute over ${seconds} s; sway and Xwayland less an idle session"
# shellcheck disable=SC2059
printf "$row" run program client sway Xwayland total "wake-ups/s" "rss MB"
declare -A columns=() median_total=()
ratios=()
for ((run = 1; run <= runs; run++)); do
  declare -A total=()
  for pair in none:velmorant none-x:xclock; do
    read -r _ idle_sway idle_xwayland _ _ < <(measure "${pair%%:*}") || exit 1
    program=${pair#*:}
    read -r client sway xwayland wakeups rss < <(measure "$program") || exit 1
    sway=$((sway - idle_sway))
    xwayland=$((xwayland - idle_xwayland))
    total[$program]=$((client + sway + xwayland))
    shown_xwayland=$xwayland
    [[ $program == velmorant ]] && shown_xwayland=-
    # shellcheck disable=SC2059
    printf "$row" "$run" "$program" "$client" "$sway" "$shown_xwayland" "${total[$program]}" \
      "$wakeups" "$rss"
    for field in client sway xwayland total wakeups rss; do
      [[ $field == total ]] && value=${total[$program]} || value=${!field}
      columns[$program.$field]+="$value "
    done
  done
  if ((total[xclock] > 0)); then
    ratios+=("$(awk -v a="${total[velmorant]}" -v b="${total[xclock]}" 'BEGIN { printf "%.2f", a / b }')")
  fi
done
for program in velmorant xclock; do
  medians=()
  for field in client:%.0f sway:%.0f xwayland:%.0f total:%.0f wakeups:%.2f rss:%.1f; do
    # shellcheck disable=SC2086
    medians+=("$(median "${field#*:}" ${columns[$program.${field%:*}]})")
  done
  [[ $program == velmorant ]] && medians[2]=-
  # shellcheck disable=SC2059
  printf "$row" median "$program" "${medians[@]}"
  median_total[$program]=${medians[3]}
done
echo "total ratio velmorant / xclock, per run: ${ratios[*]}"
awk -v a="${median_total[velmorant]}" -v b="${median_total[xclock]}" \
  'BEGIN { if (b > 0) printf "total ratio velmorant / xclock, of the medians: %.2f\n", a / b }'

