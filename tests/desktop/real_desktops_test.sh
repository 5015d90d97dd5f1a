#!/usr/bin/env bash
# Runs the real clock in the desktop sessions people use, as Debian ships
# them, and judges it as a user would: where it first appears, that a restart
# keeps its place, that a drag and a resize end exactly where the pointer
# took them with the dial filling its window, that it stays out of the window
# switcher, and its menu in Persian. One table names the desktops, another the
# checks and where each applies; a window manager that a stand-in (openbox)
# does not imitate is where faults of placement hide.
#
# Usage: real_desktops_test.sh path/to/velmorant DESKTOP
#   DESKTOP: one of the names in the table below.
# Set VELMORANT_DESKTOP_KEEP=1 to keep the logs and screenshots after a pass.

# Functions that run through wait_for and the trap look unreachable to it:
# shellcheck disable=SC2317
set -u

# --- the desktops --------------------------------------------------------------
# name, then the programs it needs. start_<name> brings the session up on the
# display, with its panel; skip_switcher_<name> is the state its window
# manager shows for a window kept out of Alt+Tab.
declare -A desktop_programs=(
  [xfce]="xfwm4 xfce4-panel xfdesktop xfconf-query"
  [kde_x11]="kwin_x11 plasmashell"
)
declare -A skip_switcher=(
  [xfce]="_NET_WM_STATE_SKIP_TASKBAR"  # xfwm4 cycles through no skip-taskbar window
  [kde_x11]="_KDE_NET_WM_STATE_SKIP_SWITCHER"
)

# --- the checks, in the order they run, and the desktops each applies to ---------
checks=(
  "first_place            xfce kde_x11"
  "restart_keeps_place    xfce kde_x11"
  "drag_moves_exactly     xfce kde_x11"
  "resize_fills_window    xfce kde_x11"
  "resize_is_saved        xfce kde_x11"
  "out_of_switcher        xfce kde_x11"
  "persian_menu           xfce kde_x11"
)

if [[ $# -ne 2 || ! -x $1 || -z ${desktop_programs[$2]:-} ]]; then
  echo "usage: $0 path/to/velmorant {${!desktop_programs[*]}}" >&2
  exit 2
fi
bin=$(realpath "$1")
desktop=$2

missing=()
# shellcheck disable=SC2086 # a list of names
for program in Xvfb dbus-daemon xdotool xwininfo xprop ${desktop_programs[$desktop]}; do
  command -v "$program" >/dev/null || missing+=("$program")
done
[[ -x /usr/bin/convert && -x /usr/bin/import ]] || missing+=(imagemagick)
if ((${#missing[@]} > 0)); then
  echo "missing ${missing[*]}: skipping the $desktop tests"
  exit 77
fi

# shellcheck source-path=SCRIPTDIR source=desktop_lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/desktop_lib.sh"
desktop_setup "desktop-$desktop"
shots=$work
readonly screen_w=1280 screen_h=1024

# A desktop's session bus starts services of its own (xfconfd, kded5, ...):
# each has this run's runtime folder in its environment, and ends with it.
more_to_end() {
  local environ pid
  for environ in /proc/[0-9]*/environ; do
    pid=${environ#/proc/}
    pid=${pid%/environ}
    ((pid == $$)) && continue
    grep -qzx "XDG_RUNTIME_DIR=$XDG_RUNTIME_DIR" "$environ" 2>/dev/null && echo "$pid"
  done
}

start_session_bus() {
  dbus-daemon --session --fork --print-pid --address="unix:path=$XDG_RUNTIME_DIR/bus" \
    >"$work/dbus.pid" || return 1
  started+=("$(head -1 "$work/dbus.pid")")
  export DBUS_SESSION_BUS_ADDRESS=unix:path=$XDG_RUNTIME_DIR/bus
}

start_program() {  # log name, command...: runs it in the background
  "${@:2}" >"$work/$1.log" 2>&1 &
  started+=("$!")
}

wm_up() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }

# The work area once a panel has taken its strip: "x y width height".
work_area() { xprop -root _NET_WORKAREA 2>/dev/null | sed -n 's/.*= \([0-9]*\), \([0-9]*\), \([0-9]*\), \([0-9]*\).*/\1 \2 \3 \4/p'; }
panel_strut_taken() {
  local x y w h
  read -r x y w h < <(work_area)
  [[ -n ${h:-} ]] && ((w < screen_w || h < screen_h))
}

start_xfce() {
  start_xvfb "${screen_w}x$screen_h" || return 1
  start_session_bus || return 1
  xfconf-query -c xfwm4 -p /general/use_compositing -n -t bool -s true || return 1
  start_program xfwm4 xfwm4
  wait_for 30 wm_up || return 1
  start_program xfce4-panel xfce4-panel
  start_program xfdesktop xfdesktop
  wait_for 60 panel_strut_taken
}

start_kde_x11() {
  start_xvfb "${screen_w}x$screen_h" +extension GLX || return 1
  start_session_bus || return 1
  export XDG_CURRENT_DESKTOP=KDE KDE_SESSION_VERSION=5 KDE_FULL_SESSION=true \
    QT_QUICK_BACKEND=software LIBGL_ALWAYS_SOFTWARE=1 QT_QPA_PLATFORM=xcb
  unset SESSION_MANAGER
  KWIN_COMPOSE=O2 start_program kwin kwin_x11
  wait_for 60 wm_up || return 1
  start_program plasmashell plasmashell --no-respawn
  wait_for 90 panel_strut_taken
}

# --- what the checks share ------------------------------------------------------

# The clock's place and size as the settings file holds them.
saved_geometry() { echo "$(reg_int Fx) $(reg_int Fy) $(reg_int Fw) $(reg_int Fh)"; }

# The pointer away from the dial, and its hint gone, before a screenshot.
pointer_away() {
  xdotool mousemove $((screen_w / 2)) $((screen_h / 2))
  wait_for 10 no_tooltip
}
no_tooltip() { [[ -z $(windows_of_type TOOLTIP) ]]; }

# The frame ring touches the window's four edges when the dial was drawn for
# the window's size: the middle of each edge, a pixel in, shows the ring's
# colour. A dial drawn larger than its window shows its face at the right
# and bottom instead. Prints what differs.
dial_fills_window() {  # screenshot name
  local x y w h file top p px py got
  read -r x y w h < <(geometry "$clock_win")
  shot "$1" || { echo "no screenshot"; return 1; }
  file=$shots/$1.png
  top=$(pixel "$file" $((x + w / 2)) $((y + 1)))
  for p in "$((x + 1)) $((y + h / 2))" "$((x + w - 2)) $((y + h / 2))" \
    "$((x + w / 2)) $((y + h - 2))"; do
    read -r px py <<<"$p"
    got=$(pixel "$file" "$px" "$py")
    if ! colours_near "$got" "$top"; then
      echo "the ring is $top at the top but ($px,$py) is $got"
      return 1
    fi
  done
}
colours_near() {  # "#rrggbb" "#rrggbb": each channel within 24
  local i a b
  for i in 1 3 5; do
    a=$((16#${1:i:2}))
    b=$((16#${2:i:2}))
    ((a - b <= 24 && b - a <= 24)) || return 1
  done
}

# --- the checks -------------------------------------------------------------------

# Half the smaller screen side, at the top right of the screen, or just
# below a panel there.
check_first_place() {
  local ax ay
  read -r ax ay _ _ < <(work_area)
  expect_geometry "first start: top right, half the screen's height" "$clock_win" \
    "$((screen_w - 512)) $ay 512 512"
}

check_restart_keeps_place() {
  local before
  before=$(geometry "$clock_win")
  end_clock
  if [[ $(saved_geometry) != "$before" ]]; then
    fail "an untouched clock saves the place it shows" "saved $(saved_geometry), shown $before"
  else
    pass "an untouched clock saves the place it shows"
  fi
  start_clock restart || { fail "a restart keeps the place" "no window: $(cat "$clock_err")"; return; }
  expect_geometry "a restart keeps the place" "$clock_win" "$before"
}

check_drag_moves_exactly() {
  local x y w h
  read -r x y w h < <(geometry "$clock_win")
  drag 1 4 -25 10
  expect_geometry "a drag moves the clock by the pointer's travel" "$clock_win" \
    "$((x - 100)) $((y + 40)) $w $h"
  drag 1 2 -50 -10
  expect_geometry "a second drag too" "$clock_win" "$((x - 200)) $((y + 20)) $w $h"
}

# Small steps, as a hand makes them: each is a request the window manager
# answers while the next is on its way.
check_resize_fills_window() {
  local x y w h problem
  read -r x y w h < <(geometry "$clock_win")
  drag 3 5 -10 -10
  expect_geometry "a right drag shrinks the clock by the pointer's travel" "$clock_win" \
    "$x $y $((w - 50)) $((h - 50))"
  pointer_away
  if problem=$(dial_fills_window shrunk); then pass "after shrinking, the dial fills its window"
  else fail "after shrinking, the dial fills its window" "$problem"; fi
  drag 3 6 5 0
  expect_geometry "a right drag grows the clock by the pointer's travel" "$clock_win" \
    "$x $y $((w - 20)) $((h - 20))"
  pointer_away
  if problem=$(dial_fills_window grown); then pass "after growing, the dial fills its window"
  else fail "after growing, the dial fills its window" "$problem"; fi
}

check_resize_is_saved() {
  local before
  before=$(geometry "$clock_win")
  end_clock
  if [[ $(saved_geometry) == "$before" ]]; then pass "exit saves the size and place shown"
  else fail "exit saves the size and place shown" "saved $(saved_geometry), shown $before"; fi
  start_clock resized || { fail "a restart keeps the size" "no window: $(cat "$clock_err")"; return; }
  expect_geometry "a restart keeps the size" "$clock_win" "$before"
}

# The window manager writes the state it keeps for the window.
check_out_of_switcher() {
  local state want=${skip_switcher[$desktop]}
  state=$(xprop -id "$clock_win" _NET_WM_STATE 2>/dev/null)
  if [[ $state == *"$want"* ]]; then pass "the clock is out of the window switcher ($want)"
  else fail "the clock is out of the window switcher ($want)" "$state"; fi
}

check_persian_menu() {
  if ! choose_persian; then
    fail "Persian chosen from the menu" "menu did not open; stderr: $(cat "$clock_err")"
    return
  fi
  if ! open_menu; then
    fail "the Persian menu opens" "no menu; stderr: $(cat "$clock_err")"
    return
  fi
  local menu mx mw
  menu=$(windows_of_type POPUP_MENU)
  read -r mx _ mw _ < <(geometry "$menu")
  shot persian-menu
  xdotool key Escape
  wait_for 5 menus_open 0
  # Right to left, the menu opens leftwards from the pointer.
  if ((mx + mw - cx >= -8 && mx + mw - cx <= 8)); then pass "the Persian menu opens right to left"
  else fail "the Persian menu opens right to left" "its right edge at pointer x + $((mx + mw - cx))"; fi
}

# --- the run -----------------------------------------------------------------------

started_at=$SECONDS
if ! "start_$desktop"; then
  fail "$desktop comes up" "see the logs in $work"
  exit 1
fi
echo "# $desktop came up in $((SECONDS - started_at)) s"
if ! start_clock first; then
  fail "the clock starts on $desktop" "no window; stderr: $(cat "$clock_err")"
  exit 1
fi
for row in "${checks[@]}"; do
  read -r check where <<<"$row"
  [[ " $where " == *" $desktop "* ]] || continue
  "check_$check"
done
