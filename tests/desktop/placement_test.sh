#!/usr/bin/env bash
# Runs the real clock where its place depends on more than one screen: two
# monitors with the primary one on the right, and a window manager that keeps
# windows off a panel at the top. The clock must stay on the primary monitor,
# and a new one must keep off a panel's strut.
#
# Usage: placement_test.sh path/to/velmorant
# Set VELMORANT_DESKTOP_KEEP=1 to keep the logs after a pass.

# Functions that run through wait_for and the trap look unreachable to it:
# shellcheck disable=SC2317
set -u

if [[ $# -ne 1 || ! -x $1 ]]; then
  echo "usage: $0 path/to/velmorant" >&2
  exit 2
fi
bin=$(realpath "$1")

# The server itself, not the wrapper that lets only console users start it.
readonly xorg=/usr/lib/xorg/Xorg
missing=()
for tool in Xvfb openbox trayer xdotool xwininfo xprop xrandr iconv wmctrl; do
  command -v "$tool" >/dev/null || missing+=("$tool")
done
[[ -x $xorg ]] || missing+=("$xorg")
[[ -e /usr/lib/xorg/modules/drivers/dummy_drv.so ]] || missing+=("the dummy video driver")
if ((${#missing[@]} > 0)); then
  echo "missing ${missing[*]}: skipping the placement tests"
  exit 77
fi

# shellcheck source-path=SCRIPTDIR source=desktop_lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/desktop_lib.sh"
desktop_setup placement


# --- two monitors, the primary right of the other ----------------------------
# GDK finds one monitor on Xvfb whatever RandR is told; Xorg's dummy driver
# has outputs that it counts as monitors. The left monitor is the taller, so a
# limit taken from the whole screen shows.

start_xorg() {  # sets xorg_pid and exports DISPLAY
  mkdir -p "$work/xorg.conf.d"
  cat >"$work/xorg.conf" <<'EOF'
Section "ServerFlags"
  Option "AutoAddDevices" "false"
  Option "AutoAddGPU" "false"
  Option "DontVTSwitch" "true"
EndSection
Section "Device"
  Identifier "card"
  Driver "dummy"
  VideoRam 65536
EndSection
Section "Monitor"
  Identifier "monitor"
  HorizSync 5.0-1000.0
  VertRefresh 5.0-200.0
EndSection
Section "Screen"
  Identifier "screen"
  Device "card"
  Monitor "monitor"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Virtual 2560 1024
  EndSubSection
EndSection
EOF
  # -sharevts: the server takes no virtual terminal of its own, so a run as
  # root leaves the console alone.
  "$xorg" -displayfd 3 -noreset -nolisten tcp -sharevts -novtswitch +extension RANDR \
    -config "$work/xorg.conf" -configdir "$work/xorg.conf.d" -logfile "$work/xorg.log" \
    3>"$work/xorg-display" >"$work/xorg.out" 2>&1 &
  xorg_pid=$!
  started+=("$xorg_pid")
  wait_for 20 display_known "$work/xorg-display" || return 1
  DISPLAY=:$(head -1 "$work/xorg-display")
  export DISPLAY
}

monitors() {  # "[*]WxH+X+Y" for each monitor, the primary one starred, sorted
  xrandr --listmonitors |
    sed -n 's|^ *[0-9]*: +\(\*\{0,1\}\)[^ ]* \([0-9]*\)/[0-9]*x\([0-9]*\)/[0-9]*+\([0-9]*\)+\([0-9]*\) .*|\1\2x\3+\4+\5|p' |
    sort | tr '\n' ' '
}

two_monitors() {
  if ! start_xorg; then
    fail "two monitors: X server" "Xorg did not start: $(cat "$work/xorg.out")"
    return
  fi
  xrandr --addmode DUMMY1 1280x800
  xrandr --fb 2560x1024 --output DUMMY0 --mode 1280x1024 --pos 0x0 \
    --output DUMMY1 --mode 1280x800 --pos 1280x0 --primary
  local layout
  layout=$(monitors)
  if [[ $layout != "*1280x800+1280+0 1280x1024+0+0 " ]]; then
    fail "two monitors: the primary 1280x800 right of a 1280x1024 one" "monitors $layout"
    return
  fi

  if ! start_clock two-monitors; then
    fail "two monitors: the clock starts at the primary's top right" \
      "no window; stderr: $(cat "$clock_err")"
    return
  fi
  # Half the primary's smaller side, at its top right.
  expect_geometry "two monitors: the clock starts at the primary's top right" "$clock_win" \
    "2160 0 400 400"
  drag 1 5 100 200
  expect_geometry "two monitors: a drag stops at the primary's right and bottom edges" \
    "$clock_win" "2160 400 400 400"
  drag 1 5 -400 -400
  expect_geometry "two monitors: a drag stops at the primary's left and top edges" \
    "$clock_win" "1280 0 400 400"
  drag 3 4 300 0
  expect_geometry "two monitors: a right drag stops at the primary's height" "$clock_win" \
    "1280 0 800 800"
  end_clock
  kill -TERM "$xorg_pid"
  wait_exit "$xorg_pid" 10
}

# --- a window manager and a panel with a 40-pixel strut at the top ------------
# A new clock keeps off the strut of a panel across the screen's whole width:
# it takes the top right corner of the work area. A place the user chose over
# the panel is kept, as the clock is a dock the window manager does not move.

strut_up() { [[ $(xprop -root _NET_WORKAREA 2>/dev/null) == *"= 0, 40, 1280, 760"* ]]; }
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

# A clock that answered the window manager's moves with moves of its own
# would keep both busy.
expect_settled() {  # check name
  local hz before after
  hz=$(getconf CLK_TCK)
  before=$(cpu_ticks "$clock_pid")
  sleep 1
  after=$(cpu_ticks "$clock_pid")
  if ((after - before < hz / 2)); then pass "$1"; else
    fail "$1" "$((after - before)) of $hz clock ticks busy in a second"
  fi
}

# Checks that the settings saved at exit hold the place the window really had.
expect_saved_place() {  # check name, "x y" the window had
  local saved
  saved="$(reg_int Fx) $(reg_int Fy)"
  if [[ $exit_code == 0 && $saved == "$2" ]]; then pass "$1"; else
    fail "$1" "exit $exit_code, Fx Fy $saved, the window was at $2"
  fi
}

# The Info dialog moves when dragged by a free spot and stays open: the
# window manager's grab for the move is no loss of activation.
info_dialog() {
  local ix iy iw ih
  # On a loaded machine openbox, still busy with the window it has just
  # moved off the panel, can take a click for itself: the clock then sees
  # neither the press nor the release. Such a click gets one more try.
  if ! open_menu && ! open_menu; then
    fail "Info dialog: a drag moves it and it stays open" "no menu; stderr: $(cat "$clock_err")"
    return
  fi
  xdotool key Up Up Return
  if ! wait_for 5 info_found; then
    fail "Info dialog: a drag moves it and it stays open" "no dialog"
    return
  fi
  sleep 0.5
  read -r ix iy iw ih < <(geometry "$info")
  xdotool mousemove $((ix + 6)) $((iy + ih - 6)) mousedown 1
  for _ in 1 2 3 4 5; do
    sleep 0.05
    xdotool mousemove_relative -- 6 4
  done
  sleep 0.2
  xdotool mouseup 1
  sleep 0.5
  if viewable "$info" && has_geometry "$info" "$((ix + 30)) $((iy + 20)) $iw $ih"; then
    pass "Info dialog: a drag moves it and it stays open"
  else
    fail "Info dialog: a drag moves it and it stays open" \
      "was at $ix $iy, now $(geometry "$info"), viewable $(viewable "$info" && echo yes)"
  fi
}

top_panel() {
  rm -f "$reg"
  if ! start_xvfb 1280x800; then
    fail "top panel: X server" "Xvfb did not start: $(cat "$work/xvfb.log")"
    return
  fi
  # A panel that maps while openbox is still starting may never get its strut
  # counted: the panel waits for the command openbox runs once it is ready.
  openbox --sm-disable --startup "touch '$work/openbox-ready'" >"$work/openbox.log" 2>&1 &
  started+=($!)
  if ! wait_for 10 test -e "$work/openbox-ready"; then
    fail "top panel: openbox runs" "$(cat "$work/openbox.log")"
    return
  fi
  trayer --edge top --SetDockType true --SetPartialStrut true --height 40 \
    --widthtype percent --width 100 >"$work/trayer.log" 2>&1 &
  started+=($!)
  if ! wait_for 10 strut_up; then
    fail "top panel: the work area starts below the panel" \
      "$(xprop -root _NET_WORKAREA 2>&1)"
    return
  fi

  local x y
  if ! start_clock top-panel; then
    fail "top panel: the clock lands below the panel" "no window; stderr: $(cat "$clock_err")"
    return
  fi
  expect_geometry "top panel: the clock lands below the panel" "$clock_win" "880 40 400 400"
  expect_settled "top panel: the clock settles there"
  drag 1 5 -7 5
  expect_geometry "top panel: the first drag moves by the pointer's travel" "$clock_win" \
    "845 65 400 400"
  # The limit is the monitor, not the work area.
  drag 1 4 0 -20
  expect_geometry "top panel: a drag may cover the panel" "$clock_win" "845 0 400 400"
  read -r x y _ < <(geometry "$clock_win")
  if menu_exit; then
    wait_exit "$clock_pid" 10
    expect_saved_place "top panel: Exit saves the place" "$x $y"
  else
    fail "top panel: Exit saves the place" "no menu"
    end_clock
  fi

  if ! start_clock top-panel-again; then
    fail "top panel: a restart keeps a place over the panel" "no window"
    return
  fi
  expect_geometry "top panel: a restart keeps a place over the panel" "$clock_win" \
    "845 0 400 400"
  read -r x y _ < <(geometry "$clock_win")
  info_dialog
  # Show Desktop hides windows, not the clock.
  shown_with_desktop() { [[ $(xprop -root _NET_SHOWING_DESKTOP) == *"= 1" ]] && viewable "$clock_win"; }
  wmctrl -k on
  if wait_for 5 shown_with_desktop; then pass "top panel: Show Desktop leaves the clock shown"
  else fail "top panel: Show Desktop leaves the clock shown" "$(xprop -root _NET_SHOWING_DESKTOP)"; fi
  wmctrl -k off
  end_clock
  expect_saved_place "top panel: SIGTERM saves the place" "$x $y"
}

two_monitors
top_panel
exit 0
