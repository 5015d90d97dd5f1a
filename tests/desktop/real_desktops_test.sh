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
# name, then the programs it needs. start_<name> brings the session up, with
# its panel. On X11 the clock is an X window, watched with the X tools; on
# KDE's Wayland it is a layer surface that KWin (nested in an X server, for
# screenshots and xdotool) reports through a script.
declare -A desktop_programs=(
  [xfce]="xfwm4 xfce4-panel xfdesktop xfconf-query"
  [kde_x11]="kwin_x11 plasmashell qdbus"
  [kde_wayland]="kwin_wayland plasmashell qdbus /usr/bin/python3"
  [gnome_wayland]="gnome-shell"
  [gnome_x11]="gnome-shell"
)
# The states of On Top in which Show Desktop leaves the clock shown. KWin on
# Wayland keeps a layer surface through it only as a dock, which it stacks
# over every window: there the clock stays below windows when not On Top,
# and goes with them.
declare -A kept_by_show_desktop=(
  [xfce]="off on" [kde_x11]="off on" [kde_wayland]="on" [gnome_wayland]="off on"
  [gnome_x11]="off on"
)
# The state an X11 window manager shows for a window kept out of Alt+Tab.
declare -A skip_switcher=(
  [xfce]="_NET_WM_STATE_SKIP_TASKBAR"  # xfwm4 cycles through no skip-taskbar window
  [kde_x11]="_KDE_NET_WM_STATE_SKIP_SWITCHER"
  [gnome_wayland]="_NET_WM_STATE_SKIP_TASKBAR"  # mutter's switchers leave such windows out
  [gnome_x11]="_NET_WM_STATE_SKIP_TASKBAR"
)

# --- the checks, in the order they run, and the desktops each applies to ---------
checks=(
  "first_place            xfce kde_x11 kde_wayland gnome_wayland gnome_x11"
  "restart_keeps_place    xfce kde_x11 kde_wayland gnome_wayland gnome_x11"
  "drag_moves_exactly     xfce kde_x11 kde_wayland gnome_wayland gnome_x11"
  "resize_fills_window    xfce kde_x11 kde_wayland gnome_wayland gnome_x11"
  "resize_is_saved        xfce kde_x11 kde_wayland gnome_wayland gnome_x11"
  "out_of_switcher        xfce kde_x11 kde_wayland gnome_wayland gnome_x11"
  "on_top_at_once         xfce kde_x11 kde_wayland gnome_wayland gnome_x11"
  "show_desktop           xfce kde_x11 kde_wayland gnome_wayland gnome_x11"
  "tray_icon_listed       xfce kde_x11 kde_wayland gnome_wayland gnome_x11"
  "gnome_tray_menu_follows      gnome_wayland gnome_x11"
  "gnome_tray_icon_comes_back   gnome_wayland gnome_x11"
  "tray_raises_dialog     xfce kde_x11 gnome_wayland gnome_x11"
  "tray_click_raises_dialog kde_wayland"
  "tray_tooltip           xfce kde_x11"
  "info_closes_on_click   xfce kde_x11 kde_wayland gnome_wayland gnome_x11"
  "persian_menu           xfce kde_x11 kde_wayland gnome_wayland gnome_x11"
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
# shellcheck source-path=SCRIPTDIR source=desktop_lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/desktop_lib.sh"
# shellcheck source-path=SCRIPTDIR source=gnome_session.sh
source "$(dirname "${BASH_SOURCE[0]}")/gnome_session.sh"
# shellcheck source-path=SCRIPTDIR source=real_desktops_tray.sh
source "$(dirname "${BASH_SOURCE[0]}")/real_desktops_tray.sh"
if [[ $desktop == gnome_* ]] && ! why=$(gnome_requirements); then missing+=("($why)"); fi
if ((${#missing[@]} > 0)); then
  echo "missing ${missing[*]}: skipping the $desktop tests"
  exit 77
fi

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

kde_environment() {  # platform for Qt
  export XDG_CURRENT_DESKTOP=KDE KDE_SESSION_VERSION=5 KDE_FULL_SESSION=true \
    QT_QUICK_BACKEND=software LIBGL_ALWAYS_SOFTWARE=1 QT_QPA_PLATFORM=$1
  unset SESSION_MANAGER
}

start_kde_x11() {
  xvfb_options=(+extension GLX)
  start_xvfb "${screen_w}x$screen_h" || return 1
  kde_environment xcb
  start_session_bus || return 1
  KWIN_COMPOSE=O2 start_program kwin kwin_x11
  wait_for 60 wm_up || return 1
  start_program plasmashell plasmashell --no-respawn
  wait_for 90 panel_strut_taken
}

# KWin nested in an X server: its window there is the whole screen, where
# screenshots and xdotool reach the session. The services the session bus
# starts (kactivitymanagerd, which plasmashell waits for) must find KWin, so
# the bus comes after the environment.
start_kde_wayland() {
  start_xvfb "${screen_w}x$screen_h" || return 1
  kde_environment wayland
  export WAYLAND_DISPLAY=velmorant-kwin
  start_session_bus || return 1
  # The installed binary carries a file capability that a container may not
  # grant; a copy carries none.
  cp /usr/bin/kwin_wayland "$work/kwin_wayland" || return 1
  KWIN_COMPOSE=Q start_program kwin "$work/kwin_wayland" --x11-display "$DISPLAY" \
    --socket "$WAYLAND_DISPLAY" --width "$screen_w" --height "$screen_h"
  wait_for 60 test -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" || return 1
  start_program plasmashell plasmashell --no-respawn
  wait_for 90 kwin_panel_up
}

# Runs a script in KWin once and prints what it printed, each line behind
# "js: TOKEN " in KWin's log. KWin exports a loaded script as /ID, reads its
# file in the background when it runs, and unloads it when it stops.
kwin_script() {  # JavaScript that prints with say()
  # Called in subshells too: named by the moment, not by a count.
  local name="velmorant${BASHPID}_${EPOCHREALTIME/./_}" token id
  token=$name
  printf 'function say(text) { print("%s " + text); }\n%s\nsay("end");\n' "$token" "$1" \
    >"$work/$name.js"
  id=$(qdbus org.kde.KWin /Scripting org.kde.kwin.Scripting.loadScript "$work/$name.js" "$name" \
    2>/dev/null)
  [[ $id =~ ^[0-9]+$ ]] || return 1
  qdbus org.kde.KWin "/$id" org.kde.kwin.Script.run >/dev/null 2>&1
  wait_for 5 grep -q "$token end" "$work/kwin.log"
  qdbus org.kde.KWin "/$id" org.kde.kwin.Script.stop >/dev/null 2>&1
  rm -f "$work/$name.js"
  grep -a "$token " "$work/kwin.log" | grep -v "$token end" | sed "s/^.*$token //"
}

# What KWin manages, a line each: "class x y width height layer skip-switcher
# popup caption".
kwin_windows() {
  kwin_script '
var all = workspace.clientList();
for (var i = 0; i < all.length; i++) {
  var c = all[i], g = c.frameGeometry;
  say(c.resourceClass + " " + g.x + " " + g.y + " " + g.width + " " + g.height + " " + c.layer +
      " " + c.skipSwitcher + " " + c.popupWindow + " " + c.caption);
}'
}
kwin_panel_up() { kwin_windows | grep -q '^org.kde.plasmashell .* 3 false false'; }

# Moves another program's window to x, y and sizes it.
kwin_move() {  # caption, x, y, width, height
  kwin_script "
var all = workspace.clientList();
for (var i = 0; i < all.length; i++) {
  if (all[i].caption == '$1') all[i].frameGeometry = {x: $2, y: $3, width: $4, height: $5};
}" >/dev/null
}

# GNOME runs as a user of its own in namespaces of its own (see
# gnome_session.sh): the X tools, screenshots and the programs the checks
# start run in it, and the clock is a copy that user may run. Its /tmp is
# its own: what it runs from this checkout goes into the work folder too.
start_gnome() {  # wayland or x11
  mkdir -p "$work/bin"
  cp "$bin" "$work/bin/velmorant"
  cp -r "$(dirname "$bin")/icons" "$work/bin/icons" 2>/dev/null
  cp "$tray_here/sni_tray_helper.py" "$work/bin/"
  tray_here=$work/bin
  chmod -R a+rX "$work/bin"
  bin=$work/bin/velmorant
  "gnome_start_$1" || return 1
  shots=$gnome_scratch
  xdotool() { gnome_run xdotool "$@"; }
  xwininfo() { gnome_run xwininfo "$@"; }
  xprop() { gnome_run xprop "$@"; }
  wmctrl() { gnome_run wmctrl "$@"; }
  if [[ $1 == wayland ]]; then
    shot() { gnome_screenshot "$shots/$1.png"; }
  else
    shot() { gnome_run timeout 10 /usr/bin/import -window root "$shots/$1.png"; }
  fi
}
start_gnome_wayland() { start_gnome wayland; }
start_gnome_x11() { start_gnome x11; }

# Starts a program in the session in the background: sets spawned.
spawn() {  # output file, command...
  if [[ $desktop == gnome_* ]]; then
    gnome_spawn "${@:2}" >"$1" 2>&1
    spawned=$gnome_spawned
  else
    "${@:2}" >"$1" 2>&1 &
    spawned=$!
    started+=("$spawned")
  fi
}

# --- where the clock is, on either kind of desktop ----------------------------------

wayland_session() { [[ $desktop == kde_wayland ]]; }

clock_box() {  # "x y width height" of the clock
  if wayland_session; then
    kwin_windows | awk '$1 == "velmorant" && $8 == "false" {print $2, $3, $4, $5; exit}'
  else
    geometry "$clock_win"
  fi
}
has_box() { [[ $(clock_box) == "$1" ]]; }
expect_box() {  # check name, "x y w h"
  if wait_for 5 has_box "$2"; then pass "$1"; else fail "$1" "at $(clock_box), want $2"; fi
}
clock_shown() { [[ -n $(clock_box) ]]; }
clock_shown_or_ended() { clock_shown || ended "$clock_pid"; }

launch_clock() {  # tag: starts a copy and waits for it to show
  clock_err=$work/$1.err
  case $desktop in
    kde_wayland)
      env -u DISPLAY "$bin" >"$work/$1.out" 2>"$clock_err" &
      clock_pid=$!
      started+=("$clock_pid")
      wait_for 60 clock_shown_or_ended && clock_shown
      ;;
    gnome_*)
      gnome_spawn "$bin" >"$work/$1.out" 2>"$clock_err"
      clock_pid=$gnome_spawned
      await_clock
      ;;
    *) start_clock "$1" ;;
  esac
}

# The library's gestures take the clock's centre and count menus through
# these two; on Wayland KWin answers.
centre() {
  local x y w h
  read -r x y w h < <(clock_box)
  cx=$((x + w / 2))
  cy=$((y + h / 2))
}
menu_count() {
  if wayland_session; then
    kwin_windows | awk '$1 == "velmorant" && $8 == "true"' | wc -l
  else
    windows_of_type POPUP_MENU | wc -l
  fi
}
menu_box() {  # "x y width height" of the open menu
  if wayland_session; then
    kwin_windows | awk '$1 == "velmorant" && $8 == "true" {print $2, $3, $4, $5; exit}'
  else
    geometry "$(windows_of_type POPUP_MENU | head -1)"
  fi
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
  read -r x y w h < <(clock_box)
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
# A layer surface is placed on the whole output, panels or not.
check_first_place() {
  local top=0
  wayland_session || read -r _ top _ _ < <(work_area)
  expect_box "first start: top right, half the screen's height" "$((screen_w - 512)) $top 512 512"
}

check_restart_keeps_place() {
  local before
  before=$(clock_box)
  end_clock
  if [[ $(saved_geometry) != "$before" ]]; then
    fail "an untouched clock saves the place it shows" "saved $(saved_geometry), shown $before"
  else
    pass "an untouched clock saves the place it shows"
  fi
  launch_clock restart || { fail "a restart keeps the place" "no window: $(cat "$clock_err")"; return; }
  expect_box "a restart keeps the place" "$before"
}

check_drag_moves_exactly() {
  local x y w h
  read -r x y w h < <(clock_box)
  drag 1 4 -25 10
  expect_box "a drag moves the clock by the pointer's travel" "$((x - 100)) $((y + 40)) $w $h"
  drag 1 2 -50 -10
  expect_box "a second drag too" "$((x - 200)) $((y + 20)) $w $h"
  drag 1 1 -300 200
  expect_box "a long jump too" "$((x - 500)) $((y + 220)) $w $h"
}

# Small steps, as a hand makes them: each is a request the window manager
# answers while the next is on its way.
check_resize_fills_window() {
  local x y w h problem
  read -r x y w h < <(clock_box)
  drag 3 5 -10 -10
  expect_box "a right drag shrinks the clock by the pointer's travel" \
    "$x $y $((w - 50)) $((h - 50))"
  pointer_away
  if problem=$(dial_fills_window shrunk); then pass "after shrinking, the dial fills its window"
  else fail "after shrinking, the dial fills its window" "$problem"; fi
  drag 3 6 5 0
  expect_box "a right drag grows the clock by the pointer's travel" \
    "$x $y $((w - 20)) $((h - 20))"
  pointer_away
  if problem=$(dial_fills_window grown); then pass "after growing, the dial fills its window"
  else fail "after growing, the dial fills its window" "$problem"; fi
}

check_resize_is_saved() {
  local before
  before=$(clock_box)
  end_clock
  if [[ $(saved_geometry) == "$before" ]]; then pass "exit saves the size and place shown"
  else fail "exit saves the size and place shown" "saved $(saved_geometry), shown $before"; fi
  launch_clock resized || { fail "a restart keeps the size" "no window: $(cat "$clock_err")"; return; }
  expect_box "a restart keeps the size" "$before"
}

# The window manager writes the state it keeps for the window; KWin tells it
# on Wayland.
check_out_of_switcher() {
  if wayland_session; then
    local skips
    skips=$(kwin_windows | awk '$1 == "velmorant" && $8 == "false" {print $7; exit}')
    if [[ $skips == true ]]; then pass "the clock is out of the window switcher"
    else fail "the clock is out of the window switcher" "KWin's skipSwitcher: $skips"; fi
    return
  fi
  local state want=${skip_switcher[$desktop]}
  state=$(xprop -id "$clock_win" _NET_WM_STATE 2>/dev/null)
  if [[ $state == *"$want"* ]]; then pass "the clock is out of the window switcher ($want)"
  else fail "the clock is out of the window switcher ($want)" "$state"; fi
}

# A window of another program over the left half of the dial; On Top,
# chosen from the menu on the right half, must lift the dial over it at once.
red_window() {  # x, y, width, height: another program's window, all red
  # An X11 window wherever the clock is one, for xdotool to place.
  spawn "$work/cover.log" env GDK_BACKEND="$(wayland_session && echo wayland || echo x11)" \
    /usr/bin/python3 -c '
import gi; gi.require_version("Gtk", "3.0"); from gi.repository import Gtk
w = Gtk.Window(title="velmorant-cover"); w.connect("destroy", Gtk.main_quit)
css = Gtk.CssProvider(); css.load_from_data(b"window { background: #ff0000; }")
w.get_style_context().add_provider(css, Gtk.STYLE_PROVIDER_PRIORITY_USER)
w.set_default_size(200, 200); w.show_all(); Gtk.main()'
  cover_pid=$spawned
  local cover
  if wayland_session; then
    wait_for 10 kwin_lists velmorant-cover || return 1
    kwin_move velmorant-cover "$@"
  else
    wait_for 10 cover_found || return 1
    xdotool windowmove "$cover" "$1" "$2" windowsize "$cover" "$3" "$4"
  fi
  wait_for 10 covered
}
red_window_gone() {
  kill "$cover_pid"
  wait_exit "$cover_pid" 5
}
cover_up() {
  local x y w h
  read -r x y w h < <(clock_box)
  cover_at=$((x + 10))
  cover_y=$((y + h / 2))
  red_window $((x - 100)) $((y + 50)) $((w / 2 + 100)) $((h - 100))
}
kwin_lists() { kwin_windows | grep -q "$1"; }
cover_found() { cover=$(find_window velmorant-cover "$cover_pid"); }
covered() { shot cover && [[ $(pixel "$shots/cover.png" "$cover_at" "$cover_y") == "#ff0000" ]]; }
uncovered() { shot cover && [[ $(pixel "$shots/cover.png" "$cover_at" "$cover_y") != "#ff0000" ]]; }
choose_on_top() {  # the third item, past the separator
  local x y w h
  read -r x y w h < <(clock_box)
  xdotool mousemove $((x + w - 60)) $((y + h / 2)) click 3
  wait_for 5 menus_open 1 || return 1
  sleep 0.2
  xdotool key Down Down Down Return
  wait_for 5 menus_open 0
}
check_on_top_at_once() {
  if ! cover_up; then
    fail "On Top: another window covers the dial" "$(cat "$work/cover.log")"
    red_window_gone
    return
  fi
  if choose_on_top && wait_for 3 uncovered; then pass "On Top lifts the dial over a window at once"
  else fail "On Top lifts the dial over a window at once" "still under it"; fi
  # Off, a layer surface goes back to the bottom layer; an X11 window stays
  # where it is until another window is raised, as any window does.
  local off="On Top off puts it back under"
  choose_on_top || { fail "$off" "no menu"; return; }
  if ! wayland_session; then
    off="On Top off: a click on the other window brings it over the dial"
    if [[ $desktop == gnome_wayland ]]; then
      # Raising on a click is mutter's, which XTEST input into Xwayland
      # passes by: the click comes from a pointer of the shell's own.
      gnome_pointer move $((cover_at - 60)) "$cover_y" && gnome_pointer click
    else
      xdotool mousemove $((cover_at - 60)) "$cover_y" click 1
    fi
  fi
  if wait_for 3 covered; then pass "$off"; else fail "$off" "still over it"; fi
  red_window_gone
}

# Show Desktop, as the desktop's own shortcut or button asks for it, leaves
# the dial shown whether it is On Top or not: its ring keeps its colour.
# The red window beside the clock tells which is in force.
show_desktop() {  # on or off
  local want=uncovered
  [[ $1 == off ]] && want=covered
  "$want" && return
  if [[ $desktop == kde_* ]]; then
    # The shortcut flips it, as the user's key does.
    qdbus org.kde.kglobalaccel /component/kwin org.kde.kglobalaccel.Component.invokeShortcut \
      "Show Desktop" >/dev/null
  else
    wmctrl -k "$1"
  fi
  wait_for 10 "$want"
}
# A red window beside the clock shows when the desktop's hiding is done.
ring_pixel() {  # the colour at the middle of the ring's top, in the cover's shot
  local x y w h
  read -r x y w h < <(clock_box)
  pixel "$shots/cover.png" $((x + w / 2)) $((y + 2))
}
check_show_desktop() {
  local ring got state x y
  read -r x y _ _ < <(clock_box)
  cover_at=$((x - 150))
  cover_y=$((y + 100))
  if ! red_window $((x - 250)) $((y + 50)) 200 200; then
    fail "Show Desktop: another window beside the clock" "$(cat "$work/cover.log")"
    red_window_gone
    return
  fi
  pointer_away
  covered
  ring=$(ring_pixel)
  for state in off on; do
    if [[ $state == on ]] && ! choose_on_top; then
      fail "Show Desktop leaves the clock shown when On Top" "no menu"
      break
    fi
    [[ " ${kept_by_show_desktop[$desktop]} " == *" $state "* ]] || continue
    pointer_away
    if ! show_desktop on; then
      fail "Show Desktop leaves the clock shown, On Top $state" "the other window stays"
      continue
    fi
    got=$(ring_pixel)
    show_desktop off || fail "Show Desktop off brings the other window back" "it stays hidden"
    if colours_near "$got" "$ring"; then pass "Show Desktop leaves the clock shown, On Top $state"
    else fail "Show Desktop leaves the clock shown, On Top $state" "the ring was $ring, then $got"; fi
  done
  choose_on_top || fail "On Top turned off again" "no menu"
  red_window_gone
}

# The panel's StatusNotifierWatcher, which its tray reads (Plasma's kded
# module, Xfce's systray plugin, GNOME's AppIndicator extension).
watcher_items() {
  local call=(dbus-send --session --print-reply --dest=org.kde.StatusNotifierWatcher
    /StatusNotifierWatcher org.freedesktop.DBus.Properties.Get
    string:org.kde.StatusNotifierWatcher string:RegisteredStatusNotifierItems)
  dbus_in_session "${call[@]}" 2>/dev/null
}
# The clock's own connection to the session bus, with which it registers its
# item by path; a watcher lists it as ":1.N/StatusNotifierItem" (GNOME's
# extension with "@").
item_owner() {
  dbus_in_session dbus-send --session --print-reply --dest=org.freedesktop.DBus / \
    org.freedesktop.DBus.GetNameOwner "string:org.kde.StatusNotifierItem-$clock_pid-1" \
    2>/dev/null | sed -n 's/^ *string "\(.*\)"$/\1/p'
}
icon_listed() {
  local owner
  owner=$(item_owner)
  [[ -n $owner ]] && watcher_items | grep -qF -e "\"$owner/" -e "\"$owner@"
}
check_tray_icon_listed() {
  if wait_for 20 icon_listed; then pass "the panel's tray takes the clock's icon"
  else fail "the panel's tray takes the clock's icon" "the watcher lists: $(watcher_items | tr -s ' \n' ' ')"; fi
}

# A click on the tray icon brings an open dialog forward: the host calls the
# item's Activate, as Plasma and Xfce do on a left click and GNOME's
# extension on a double click.
active_window() { xprop -root _NET_ACTIVE_WINDOW 2>/dev/null | sed -n 's/.*# \(0x[0-9a-f]*\).*/\1/p'; }
active_is() { [[ $((16#${1#0x})) == $((16#$(active_window | sed 's/^0x//'))) ]]; }
active_is_not() { ! active_is "$1"; }
check_tray_raises_dialog() {
  local x y w h face
  read -r x y w h < <(clock_box)
  xdotool mousemove $((x + w - 60)) $((y + h / 2)) click 3
  if ! wait_for 5 menus_open 1; then fail "the Face dialog opens from the menu" "no menu"; return; fi
  sleep 0.2
  xdotool key Down Return
  if ! wait_for 10 face_found; then
    fail "the Face dialog opens from the menu" "no dialog"
    return
  fi
  spawn "$work/other.log" env GDK_BACKEND=x11 /usr/bin/python3 -c '
import gi; gi.require_version("Gtk", "3.0"); from gi.repository import Gtk
w = Gtk.Window(title="velmorant-other"); w.connect("destroy", Gtk.main_quit)
w.set_default_size(300, 200); w.show_all(); w.present(); Gtk.main()'
  local other=$spawned
  if ! wait_for 10 active_is_not "$face"; then
    fail "a tray click brings the open dialog forward" "another window never took the focus"
  else
    dbus_in_session dbus-send --session --type=method_call \
      --dest="org.kde.StatusNotifierItem-$clock_pid-1" /StatusNotifierItem \
      org.kde.StatusNotifierItem.Activate int32:0 int32:0
    if wait_for 10 active_is "$face"; then pass "a tray click brings the open dialog forward"
    else fail "a tray click brings the open dialog forward" "active: $(active_window), the dialog $face"; fi
  fi
  kill "$other"
  wait_exit "$other" 5
  wmctrl -i -c "$face"
  wait_for 10 no_dialogs || fail "the Face dialog closes" "still open"
}
# On Wayland the click itself, on the icon in Plasma's panel: Plasma asks
# KWin for an activation token for it and hands it to the clock before
# Activate, and only with it may a dialog come forward.
kwin_active() { kwin_script 'say(workspace.activeClient ? workspace.activeClient.caption : "");'; }
kwin_active_is() { [[ $(kwin_active) == "$1" ]]; }
kwin_close() {  # caption
  kwin_script "
var all = workspace.clientList();
for (var i = 0; i < all.length; i++) { if (all[i].caption == '$1') all[i].closeWindow(); }" >/dev/null
}
# The clock's icon is a blue disc in the panel (along the bottom of the
# screen, or the top where the work area leaves room there): the rightmost,
# as the task manager's entries for its dialogs, left of the tray, show it
# too.
tray_icon_centre() {
  local top=$((screen_h - 42)) height=40 area_top=0
  wayland_session || read -r _ area_top _ _ < <(work_area)
  if ((area_top > 0)); then top=0 height=$area_top; fi
  shot panel || return 1
  /usr/bin/convert "$shots/panel.png" -crop "${screen_w}x${height}+0+$top" +repage \
    -depth 8 txt:- | awk -F'[,: ()]+' -v top="$top" '
    NR > 1 && $3 < 80 && $5 > 110 && $5 - $3 > 60 {
      x[n] = $1; y[n] = $2; n++
      if ($1 > right) right = $1
    }
    END {
      for (i = 0; i < n; i++) if (x[i] > right - 24) { m++; sx += x[i]; sy += y[i] }
      if (m > 20) print int(sx / m), top + int(sy / m); else exit 1
    }'
}
check_tray_click_raises_dialog() {
  local x y w h face_title ix iy
  read -r x y w h < <(clock_box)
  xdotool mousemove $((x + w - 60)) $((y + h / 2)) click 3
  if ! wait_for 5 menus_open 1; then fail "the Face dialog opens from the menu" "no menu"; return; fi
  sleep 0.2
  xdotool key Down Return
  if ! wait_for 10 face_active; then fail "the Face dialog opens from the menu" "not active"; return; fi
  face_title=$(kwin_active)
  spawn "$work/other.log" env GDK_BACKEND=wayland /usr/bin/python3 -c '
import gi; gi.require_version("Gtk", "3.0"); from gi.repository import Gtk
w = Gtk.Window(title="velmorant-other"); w.connect("destroy", Gtk.main_quit)
w.set_default_size(300, 200); w.show_all(); w.present(); Gtk.main()'
  local other=$spawned
  if ! wait_for 10 kwin_active_is velmorant-other; then
    fail "a click on the tray icon brings the open dialog forward" "another window never took the focus"
  elif ! read -r ix iy < <(tray_icon_centre); then
    fail "a click on the tray icon brings the open dialog forward" "no icon in the panel"
  else
    xdotool mousemove "$ix" "$iy" click 1
    if wait_for 10 kwin_active_is "$face_title"; then
      pass "a click on the tray icon brings the open dialog forward"
    else
      fail "a click on the tray icon brings the open dialog forward" "active: $(kwin_active)"
    fi
  fi
  kill "$other"
  wait_exit "$other" 5
  kwin_close "$face_title"
  wait_for 10 kwin_gone "$face_title" || fail "the Face dialog closes" "still open"
}
kwin_gone() { ! kwin_windows | grep -qF -- "$1"; }
face_active() { [[ $(kwin_active) == *Face* ]]; }

# Hovering the icon in the panel shows the hint as its tooltip: its eight
# lines make it far taller than one line of text would.
tooltip_box() {  # of the first tooltip shown, or nothing
  local id
  id=$(windows_of_type TOOLTIP | head -1)
  [[ -n $id ]] && geometry "$id"
}
tall_tooltip() {
  local h
  read -r _ _ _ h < <(tooltip_box)
  ((${h:-0} >= 100))
}
check_tray_tooltip() {
  local ix iy
  if ! read -r ix iy < <(tray_icon_centre); then
    fail "the panel shows the hint as the icon's tooltip" "no icon in the panel"
    return
  fi
  xdotool mousemove "$ix" "$iy"
  sleep 0.1
  xdotool mousemove "$((ix + 1))" "$iy"  # a hover is a motion over the icon
  if wait_for 15 tall_tooltip; then pass "the panel shows the hint as the icon's tooltip"
  else fail "the panel shows the hint as the icon's tooltip" "tooltip: $(tooltip_box)"; fi
  pointer_away
}
face_found() { face=$(dialogs | head -1); [[ -n $face ]]; }
no_dialogs() { [[ -z $(dialogs) ]]; }
dbus_in_session() { if [[ $desktop == gnome_* ]]; then gnome_run "$@"; else "$@"; fi; }

info_box() {  # "x y width height" of the Info dialog, or nothing
  if wayland_session; then
    local clock
    clock=$(clock_box)
    kwin_windows | awk -v clock="$clock" '$1 == "velmorant" && $8 == "false" &&
      $2 " " $3 " " $4 " " $5 != clock {print $2, $3, $4, $5; exit}'
  else
    local id
    id=$(dialogs | head -1)
    [[ -n $id ]] && geometry "$id"
  fi
}
info_open() { [[ -n $(info_box) ]]; }
info_gone() { [[ -z $(info_box) ]]; }

# The Info dialog closes on a click anywhere outside it, the clock included,
# which on Wayland takes no focus from it.
check_info_closes_on_click() {
  local x y w h ix iy iw ih px py
  read -r x y w h < <(clock_box)
  xdotool mousemove $((x + w - 60)) $((y + h / 2)) click 3
  if ! wait_for 5 menus_open 1; then fail "the Info dialog opens from the menu" "no menu"; return; fi
  sleep 0.2
  xdotool key Up Up Return
  if ! wait_for 10 info_open; then fail "the Info dialog opens from the menu" "no dialog"; return; fi
  read -r ix iy iw ih < <(info_box)
  # A point of the dial's ring that the dialog does not cover.
  for p in "$((x + 4)) $((y + h / 2))" "$((x + w - 5)) $((y + h / 2))" "$((x + w / 2)) $((y + 4))" \
    "$((x + w / 2)) $((y + h - 5))"; do
    read -r px py <<<"$p"
    ((px < ix || px >= ix + iw || py < iy || py >= iy + ih)) && break
  done
  xdotool mousemove "$px" "$py" click 1
  if wait_for 10 info_gone; then pass "a click on the clock closes the Info dialog"
  else fail "a click on the clock closes the Info dialog" "still open at $(info_box)"; fi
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
  local mx mw
  read -r mx _ mw _ < <(menu_box)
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
if ! launch_clock first; then
  fail "the clock starts on $desktop" "no window; stderr: $(cat "$clock_err")"
  exit 1
fi
for row in "${checks[@]}"; do
  read -r check where <<<"$row"
  [[ " $where " == *" $desktop "* ]] || continue
  "check_$check"
done
