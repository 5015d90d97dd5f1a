#!/usr/bin/env bash
# Two copies of Velmorant.exe started at the same instant, a few times over:
# exactly one keeps running with its clock, the other shows the second-copy
# message box and ends with 0 once it is closed.
#
# Usage: wine_two_starts_test.sh WINE_PREFIX path/to/Velmorant.exe [ROUNDS]
# Set VELMORANT_DESKTOP_KEEP=1 to keep the logs after a pass.

# Functions that run through wait_for and the trap look unreachable to it:
# shellcheck disable=SC2317
set -u
if [[ $# -lt 2 || $# -gt 3 || ! -f $2 ]]; then
  echo "usage: $0 WINE_PREFIX path/to/Velmorant.exe [ROUNDS]" >&2
  exit 2
fi
exe=$(realpath "$2")
rounds=${3:-3}
for tool in wine wineserver Xvfb xwininfo xprop xdotool; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed: skipping"; exit 77; }
done
here=$(dirname "$0")
# shellcheck source-path=SCRIPTDIR source=wine_session.sh
source "$here/wine_session.sh"
wine_env "$1"
work=$(mktemp -d "${TMPDIR:-/tmp}/velmorant-two-starts.XXXXXX")
# shellcheck source-path=SCRIPTDIR source=../../desktop/desktop_lib.sh
source "$here/../../desktop/desktop_lib.sh"
# shellcheck source-path=SCRIPTDIR source=wine_clock_lib.sh
source "$here/wine_clock_lib.sh"
trap wine_cleanup EXIT
trap 'exit 130' INT TERM HUP

wine_prefix_ready || { fail "Wine prefix" "could not make $WINEPREFIX"; exit 1; }
start_xvfb 1280x800 || { fail "X server" "no Xvfb"; exit 1; }
wine_session_start
wine reg delete "$settings_key" /f >/dev/null 2>&1

one_clock_one_box() { window_count_is "Velmo Clock" 1 && window_count_is Velmorant 1; }

for ((round = 1; round <= rounds; round++)); do
  # Both launched before either can have reached its lock.
  start_copy "a$round"
  a=$copy_pid
  start_copy "b$round"
  b=$copy_pid
  if ! wait_for 30 one_clock_one_box; then
    fail "round $round: one clock and one second-copy box" \
      "$(window_count "Velmo Clock") clocks, $(window_count Velmorant) boxes"
    break
  fi
  sleep 1  # a late second clock or box would show now
  clock=$(program_windows "Velmo Clock")
  box=$(program_windows Velmorant)
  if one_clock_one_box; then pass "round $round: one clock and one second-copy box"; else
    fail "round $round: one clock and one second-copy box" \
      "$(window_count "Velmo Clock") clocks, $(window_count Velmorant) boxes"
    break
  fi
  owner=$(window_pid "$clock")
  refused=$(window_pid "$box")
  if [[ -n $owner && -n $refused && $owner != "$refused" &&
        " $a $b " == *" $owner "* && " $a $b " == *" $refused "* ]]; then
    winner=first
    [[ $owner == "$b" ]] && winner=second
    pass "round $round: the clock and the box belong to the two copies (the $winner launched runs)"
  else
    fail "round $round: the clock and the box belong to the two copies" \
      "copies $a $b, clock's $owner, box's $refused"
    break
  fi

  click_ok "$box"
  wait_exit "$refused" 10
  if [[ $exit_code == 0 ]]; then pass "round $round: OK ends the refused copy with 0"; else
    fail "round $round: OK ends the refused copy with 0" "exit $exit_code"
  fi
  if running "$owner" && viewable "$clock"; then pass "round $round: the other copy runs on"
  else fail "round $round: the other copy runs on" "it is gone"; fi

  wine taskkill /IM Velmorant.exe >/dev/null 2>&1
  wait_exit "$owner" 15
done

exit 0
