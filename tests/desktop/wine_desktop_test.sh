#!/usr/bin/env bash
# Runs the Windows clock under Wine on a private X server with a compositor
# and drives it as the Linux desktop test drives the Linux clock: first place,
# click-through corners, the second copy, dragging, resizing, the menu, Exit
# saving to the registry and the next start restoring, the renderer that
# composition chooses, and the look without a compositor.
#
# Usage: wine_desktop_test.sh WINE_PREFIX path/to/Velmorant.exe
# Set VELMORANT_DESKTOP_KEEP=1 to keep the screenshots and logs after a pass.

# Functions that run through wait_for and the trap look unreachable to it:
# shellcheck disable=SC2317
set -u

if [[ $# -ne 2 || ! -f $2 ]]; then
  echo "usage: $0 WINE_PREFIX path/to/Velmorant.exe" >&2
  exit 2
fi
exe=$(realpath "$2")
for tool in wine wineserver Xvfb; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed: skipping"; exit 77; }
done
missing=()
for tool in xdotool xwininfo xsetroot xev picom /usr/bin/import /usr/bin/convert; do
  command -v "$tool" >/dev/null || missing+=("$tool")
done
if ((${#missing[@]} > 0)); then
  echo "not ok - tools: missing ${missing[*]}"
  echo "0 passed, 1 failed"
  exit 1
fi
# shellcheck source=../platform/win32/wine_session.sh
source "$(dirname "$0")/../platform/win32/wine_session.sh"
wine_env "$1"

readonly screen_w=1280 screen_h=800
readonly root_colour='#336699'
readonly settings_key='HKCU\Software\Brontavellicor\Velmorant'
readonly app_defaults='HKCU\Software\Wine\AppDefaults\Velmorant.exe'
work=$(mktemp -d "${TMPDIR:-/tmp}/velmorant-wine.XXXXXX")
shots=$work/shots
mkdir -p "$shots"

# The bookkeeping of checks and processes is the Linux desktop test's.
# shellcheck source-path=SCRIPTDIR source=desktop_lib.sh
source "$(dirname "$0")/desktop_lib.sh"
compositor_pid=

cleanup() {
  local status=$? pid
  exec 2>/dev/null
  wine_session_stop
  for ((i = ${#started[@]} - 1; i >= 0; i--)); do kill -TERM "${started[i]}" 2>/dev/null; done
  for pid in "${started[@]}"; do wait "$pid" 2>/dev/null; done
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  if ((failed > 0 || status != 0)) || [[ ${VELMORANT_DESKTOP_KEEP:-0} == 1 ]]; then
    echo "screenshots and logs kept in $work"
  else
    rm -rf "$work"
  fi
  echo "$passed passed, $failed failed"
  ((failed > 0 && status == 0)) && status=1
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

# X requests time out: a stuck server fails the check instead of the run.
toplevels() {
  timeout 5 xwininfo -root -children 2>/dev/null | sed -n 's/^ *\(0x[0-9a-f]*\) \(.*\)$/\1 \2/p'
}
viewable() { timeout 5 xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }

# The program's viewable top-level windows with a name, or without one
# (menus, tooltips), larger than Wine's 1 x 1 helper windows.
named_window() {  # exact title
  local id rest
  while read -r id rest; do
    [[ $rest == "\"$1\": (\"velmorant.exe\""* ]] || continue
    viewable "$id" && { echo "$id"; return 0; }
  done < <(toplevels)
  return 1
}
unnamed_windows() {
  local id rest
  while read -r id rest; do
    [[ $rest == '(has no name): ("velmorant.exe"'* && $rest != *' 1x1+'* ]] || continue
    viewable "$id" && echo "$id"
  done < <(toplevels)
}

# Centring, dragging and the geometry checks are the library's, over this
# geometry.
geometry() {  # window: "x y width height"
  timeout 5 xwininfo -id "$1" 2>/dev/null | awk '/Absolute upper-left X/ {x = $NF}
    /Absolute upper-left Y/ {y = $NF} /^ *Width:/ {w = $NF} /^ *Height:/ {h = $NF}
    END {print x, y, w, h}'
}
clock_found() { clock_win=$(named_window "Velmo Clock"); }
start_clock() {  # tag: starts a copy and waits for its window
  clock_err=$work/$1.err
  VELMORANT_TRACE=1 wine "$exe" >"$work/$1.out" 2>"$clock_err" &
  clock_pid=$!
  started+=("$clock_pid")
  clock_win=
  # The window is complete once the clock says how it draws.
  wait_for 15 trace_seen && wait_for 5 clock_found
}
trace_seen() { grep -aqs 'velmorant: renderer' "$clock_err"; }

menu_count() { unnamed_windows | wc -l; }
menus_open() { (($(menu_count) == $1)); }
# Without a window manager the X focus follows the pointer onto the menu,
# and Wine ends a menu whose owner loses the focus: the clock gets the focus
# first, as a window manager would give it.
# A click that comes while the hint is still up may also lose the menu:
# the pointer comes from off the clock, and a lost menu gets another try.
open_menu() {
  local _
  for _ in 1 2 3; do
    park_pointer
    centre
    xdotool windowfocus "$clock_win"
    sleep 0.2
    xdotool mousemove "$cx" "$cy" click 3
    if wait_for 3 menus_open 1; then
      sleep 0.3
      return 0
    fi
  done
  return 1
}
menu_exit() {  # chooses Exit, the last item, with the keyboard
  open_menu || return 1
  xdotool key Up
  sleep 0.2
  xdotool key Return
}
# A menu that Wine closes before the keys arrive gets another try.
check_exit() {  # check name
  local _
  for _ in 1 2 3; do
    menu_exit && wait_for 10 ended "$clock_pid" && break
    xdotool key Escape
  done
  if running "$clock_pid"; then
    fail "$1" "still running after three tries"
    wine taskkill /IM Velmorant.exe >/dev/null 2>&1
    wait_exit "$clock_pid" 15
    return
  fi
  wait_exit "$clock_pid" 5
  if [[ $exit_code == 0 ]]; then pass "$1"; else fail "$1" "exit $exit_code"; fi
}

reg_int() {  # value name: the stored REG_DWORD as a signed number
  local hex
  hex=$(wine reg query "$settings_key" /v "$1" 2>/dev/null | tr -d '\r' |
    awk -v name="$1" '$1 == name && $2 == "REG_DWORD" {print $3}')
  [[ $hex =~ ^0x[0-9a-f]+$ ]] || return 1
  local n=$((hex))
  ((n > 0x7fffffff)) && n=$((n - 0x100000000))
  echo "$n"
}

park_pointer() {
  local x y w h
  read -r x y w h < <(geometry "$clock_win")
  if ((x > 40 || y > 40)); then xdotool mousemove 5 5; else
    xdotool mousemove $((screen_w - 5)) $((screen_h - 5))
  fi
  sleep 0.3
}

# --- the desktop and the Wine session ----------------------------------------

wine_prefix_ready || { fail "Wine prefix" "could not make $WINEPREFIX"; exit 1; }
start_xvfb "${screen_w}x${screen_h}" "$work/xvfb.log" || { fail "X server" "no Xvfb"; exit 1; }
xsetroot -solid "$root_colour"
if start_compositor; then pass "compositor runs"; else fail "compositor runs" "no window"; fi
wine_session_start
wine reg delete "$settings_key" /f >/dev/null 2>&1
wine reg delete "$app_defaults" /f >/dev/null 2>&1

# --- first start -----------------------------------------------------------

if start_clock first; then
  pass "first start: the window appears"
else
  fail "first start: the window appears" "no 'Velmo Clock' window; stderr: $(cat "$clock_err")"
  exit 1
fi
expect_geometry "first start: top right of the screen, side 400" "$clock_win" \
  "$((screen_w - 400)) 0 400 400"
# A fresh prefix reports composition off to DwmIsCompositionEnabled.
if wait_for 5 trace_is "velmorant: renderer gdiplus, composited 0"; then
  pass "first start: composition off in a fresh prefix, drawn by gdiplus"
else
  fail "first start: composition off in a fresh prefix, drawn by gdiplus" "trace '$(last_trace)'"
fi
park_pointer
shot 01-first-start
desktop=$(desktop_colour "$shots/01-first-start.png")
if why=$(corners_show "$shots/01-first-start.png" "$desktop"); then
  pass "first start: the desktop shows at the corners, the dial at the centre"
else
  fail "first start: the desktop shows at the corners, the dial at the centre" "$why"
fi

# The tray icon sits first in Wine's own notification area, a window of the
# desktop process.
tray=$(toplevels | awk '/"Wine System Tray":/ {print $1; exit}')
tray_menu=0
if [[ -n $tray ]]; then
  read -r tx ty _ < <(geometry "$tray")
  for _ in 1 2 3; do
    xdotool windowfocus "$clock_win"
    sleep 0.2
    xdotool mousemove $((tx + 10)) $((ty + 10)) click 3
    if wait_for 3 menus_open 1; then
      tray_menu=1
      sleep 0.3
      xdotool key Escape
      wait_for 5 menus_open 0
      break
    fi
  done
fi
if ((tray_menu)); then pass "tray icon: a right click opens the menu"; else
  fail "tray icon: a right click opens the menu" "tray window '${tray:-none}', no menu"
fi

# --- clicks through the transparent corners --------------------------------

xev -geometry "400x400+$((screen_w - 400))+0" -event button >"$work/xev.log" 2>&1 &
xev_pid=$!
started+=("$xev_pid")
xev_up() { toplevels | grep -q '"Event Tester":'; }
xev_got() { grep -qF "root:($1,$2)" "$work/xev.log"; }
if wait_for 10 xev_up; then
  xdotool windowraise "$clock_win"
  sleep 0.3
  corner_x=$((screen_w - 400 + 3))
  xdotool mousemove "$corner_x" 3 click 1
  if wait_for 3 xev_got "$corner_x" 3; then
    pass "a click on a transparent corner reaches the window below"
  else
    fail "a click on a transparent corner reaches the window below" "the window below got nothing"
  fi
  centre
  xdotool mousemove "$cx" "$cy" click 1
  sleep 0.5
  if ! xev_got "$cx" "$cy"; then pass "a click on the dial reaches the clock"; else
    fail "a click on the dial reaches the clock" "the window below got it"
  fi
else
  fail "a click on a transparent corner reaches the window below" "xev did not start"
fi
kill "$xev_pid" 2>/dev/null
wait_exit "$xev_pid" 5

# --- a second copy ---------------------------------------------------------

first_pid=$clock_pid
wine "$exe" >"$work/second.out" 2>"$work/second.err" &
second_pid=$!
started+=("$second_pid")
box_found() { box=$(named_window Velmorant); }
if wait_for 15 box_found; then
  pass "second start: a message box titled Velmorant"
  read -r bx by bw bh < <(geometry "$box")
  shot 02-second-start
  /usr/bin/convert "$shots/02-second-start.png" -crop "${bw}x${bh}+${bx}+${by}" +repage \
    "$shots/02-second-start-box.png"
  # Its OK button, bottom centre.
  xdotool mousemove $((bx + bw / 2)) $((by + bh - 18)) click 1
  wait_exit "$second_pid" 10
  if [[ $exit_code == 0 ]]; then pass "second start: OK closes the box, the copy exits 0"
  else fail "second start: OK closes the box, the copy exits 0" "exit $exit_code"; fi
else
  fail "second start: a message box titled Velmorant" "no box; stderr: $(cat "$work/second.err")"
  wait_exit "$second_pid" 0
fi
if running "$first_pid" && viewable "$clock_win"; then pass "second start: the first copy runs on"
else fail "second start: the first copy runs on" "it is gone"; fi

# --- dragging and resizing -------------------------------------------------

drag 1 5 -37 23
expect_geometry "left drag moves by the pointer's travel" "$clock_win" \
  "$((screen_w - 400 - 185)) 115 400 400"
drag 1 5 400 400
expect_geometry "left drag stops at the right and bottom edges" "$clock_win" \
  "$((screen_w - 400)) $((screen_h - 400)) 400 400"
drag 1 5 -400 -400
expect_geometry "left drag stops at the left and top edges" "$clock_win" "0 0 400 400"
drag 3 5 12 7
expect_geometry "right drag resizes by the horizontal travel, top left fixed" "$clock_win" \
  "0 0 460 460"
sleep 0.3
if menus_open 0; then pass "right drag opens no menu"; else
  fail "right drag opens no menu" "$(menu_count) menus open"
  xdotool key Escape
fi
drag 3 2 -80 0
expect_geometry "right drag shrinks" "$clock_win" "0 0 300 300"
drag 1 3 41 15
expect_geometry "left drag after resizing" "$clock_win" "123 45 300 300"

# --- the menu, Exit saves, the next start restores ---------------------------

if open_menu; then
  pass "right click without movement opens the menu"
  read -r _ _ english_w english_h < <(geometry "$(unnamed_windows | head -1)")
  shot 03-menu-english
  xdotool key Escape
  if wait_for 5 menus_open 0; then pass "Escape closes the menu"; else
    fail "Escape closes the menu" "still open"
  fi
else
  fail "right click without movement opens the menu" "no menu"
fi
check_exit "Exit in the menu ends the program with 0"
saved="$(reg_int Fx) $(reg_int Fy) $(reg_int Fw) $(reg_int Fh) $(reg_int Language)"
version=$(wine reg query "$settings_key" /v Version 2>/dev/null | tr -d '\r' |
  awk '$1 == "Version" {print $2, $3}')
if [[ $saved == "123 45 300 300 2" && $version == "REG_SZ 2" ]]; then
  pass "Exit saves the place, the size and English to the registry, with Version 2"
else
  fail "Exit saves the place, the size and English to the registry, with Version 2" \
    "Fx Fy Fw Fh Language: $saved, Version: $version"
fi

start_clock restored || fail "next start" "no window"
expect_geometry "next start restores the place and size" "$clock_win" "123 45 300 300"

# Language, then its first item, with the pointer: the menu's rows are 17
# pixels high under Wine's default font, below a 3-pixel border.
choose_persian() {
  local menu sub mx my sx sy
  open_menu || return 1
  menu=$(unnamed_windows | head -1)
  read -r mx my _ < <(geometry "$menu")
  xdotool mousemove $((mx + 30)) $((my + 3 + 17 + 8))
  sleep 0.3
  if wait_for 3 menus_open 2; then
    sub=$(unnamed_windows | grep -v "^$menu\$" | head -1)
    read -r sx sy _ < <(geometry "$sub")
    xdotool mousemove $((sx + 30)) $((sy + 3 + 8))
    sleep 0.3
    xdotool click 1
    wait_for 5 menus_open 0 && return 0
  fi
  xdotool key Escape Escape
  wait_for 3 menus_open 0
  return 1
}
# Where the text of a menu's last row (Exit) lies: "left right" of its ink,
# in pixels from the menu's left edge, from a screenshot. Rows are 17 pixels
# high under Wine's default font, above a 3-pixel border.
last_row_ink() {  # screenshot, menu window
  local x y w h
  read -r x y w h < <(geometry "$2")
  /usr/bin/convert "$1" -crop "$((w - 8))x15+$((x + 4))+$((y + h - 3 - 17 + 1))" +repage \
    -fuzz 25% -trim -format '%X %w' info: 2>/dev/null |
    awk '{sub(/^\+/, "", $1); print $1 + 4, $1 + 4 + $2}'
}
# Right to left, the menu opens leftwards, its right edge at the pointer, as
# tall as the English one, with its captions against its right edge: Exit's
# caption is further from the left edge than from the right.
persian_menu_ok() {
  local menu mx my mw mh left right
  open_menu || return 1
  menu=$(unnamed_windows | head -1)
  read -r mx my mw mh < <(geometry "$menu")
  shot 04-menu-persian
  read -r left right < <(last_row_ink "$shots/04-menu-persian.png" "$menu")
  persian_menu="right edge at pointer x + $((mx + mw - cx)), ${mw}x$mh (English" \
  persian_menu+=" ${english_w:-?}x${english_h:-?}), Exit's caption from $left to $right"
  xdotool key Escape
  wait_for 3 menus_open 0
  ((mx + mw - cx >= -8 && mx + mw - cx <= 8 && mh == ${english_h:-0} && mw >= 60 &&
    left > mw - right + 4))
}
persian=0
for _ in 1 2 3; do
  choose_persian || continue
  persian=1
  break
done
if ((persian)) && persian_menu_ok; then
  pass "the Persian menu: every item, right to left, opening leftwards from the pointer"
else
  fail "the Persian menu: every item, right to left, opening leftwards from the pointer" \
    "${persian_menu:-Persian not chosen}"
fi
check_exit "Exit in Persian, with the keyboard, ends the program with 0"
if [[ $(reg_int Language) == 0 ]]; then pass "Persian is saved as Language 0"; else
  fail "Persian is saved as Language 0" "Language $(reg_int Language)"
fi

# --- composition on: the Direct2D renderer ---------------------------------
# Wine reports composition on to a program it presents as Windows 10.

wine reg add "$app_defaults" /v Version /d win10 /f >/dev/null 2>&1
if start_clock direct2d && wait_for 5 trace_is "velmorant: renderer direct2d, composited 1"; then
  pass "composition on: drawn by direct2d"
else
  fail "composition on: drawn by direct2d" "trace '$(last_trace)'"
fi
park_pointer
shot 05-direct2d
desktop=$(desktop_colour "$shots/05-direct2d.png")
if why=$(corners_show "$shots/05-direct2d.png" "$desktop"); then
  pass "composition on: the desktop shows at the corners, the dial at the centre"
else
  fail "composition on: the desktop shows at the corners, the dial at the centre" "$why"
fi

# The clock starts in Persian. Language, the second row from the right, opens
# its submenu leftwards; its third row is English.
choose_english_rtl() {
  local menu sub mx my mw sx sy sw
  open_menu || return 1
  menu=$(unnamed_windows | head -1)
  read -r mx my mw _ < <(geometry "$menu")
  xdotool mousemove $((mx + mw - 30)) $((my + 3 + 17 + 8))
  sleep 0.3
  if wait_for 3 menus_open 2; then
    sub=$(unnamed_windows | grep -v "^$menu\$" | head -1)
    read -r sx sy sw _ < <(geometry "$sub")
    english_rtl="the submenu's right edge at the menu's left + $((sx + sw - mx))"
    xdotool mousemove $((sx + sw - 30)) $((sy + 3 + 17 * 2 + 8))
    sleep 0.3
    xdotool click 1
    wait_for 5 menus_open 0 && ((sx + sw - mx <= 8)) && return 0
  fi
  xdotool key Escape Escape
  wait_for 3 menus_open 0
  return 1
}
opens_rightwards() {
  local menu mx
  open_menu || return 1
  menu=$(unnamed_windows | head -1)
  read -r mx _ < <(geometry "$menu")
  english_rtl+=", then the menu's left edge at pointer x + $((mx - cx))"
  xdotool key Escape
  wait_for 3 menus_open 0
  ((mx - cx >= -8 && mx - cx <= 8))
}
english=0
for _ in 1 2 3; do
  if choose_english_rtl && opens_rightwards; then
    english=1
    break
  fi
done
if ((english)); then
  pass "English chosen with the pointer from the Persian submenu, which opens leftwards"
else
  fail "English chosen with the pointer from the Persian submenu, which opens leftwards" \
    "${english_rtl:-no menu}"
fi
check_exit "Exit after drawing with direct2d ends the program with 0"
if [[ $(reg_int Language) == 2 ]]; then pass "English is saved as Language 2"; else
  fail "English is saved as Language 2" "Language $(reg_int Language)"
fi
wine reg delete "$app_defaults" /f >/dev/null 2>&1

# --- no compositor -----------------------------------------------------------

kill "$compositor_pid"
wait_exit "$compositor_pid" 5
wait_for 10 compositor_gone
if start_clock no-compositor; then
  park_pointer
  shot 06-no-compositor
  if why=$(corners_show "$shots/06-no-compositor.png" "$root_colour"); then
    pass "without a compositor: the root colour shows at the corners"
  else
    fail "without a compositor: the root colour shows at the corners" "$why"
  fi
  check_exit "Exit without a compositor ends the program with 0"
else
  fail "without a compositor: the root colour shows at the corners" "no window"
fi

# --- a window manager ----------------------------------------------------------
# Wine hands a window to the manager when it is first activated, which the
# first menu does. Handing it over unmapped and mapped the window again, and
# the menu, just opened, closed. One right click, no second try: the menu
# must still be open after a tick has redrawn the dial.

if command -v openbox >/dev/null; then
  openbox --sm-disable --startup "touch '$work/openbox-ready'" >"$work/openbox.log" 2>&1 &
  started+=("$!")
  # Framed by the manager, the clock is no longer a child of the root.
  managed_clock() { clock_win=$(xdotool search --name '^Velmo Clock$' 2>/dev/null | head -1); }
  if wait_for 10 test -e "$work/openbox-ready" && { start_clock window-manager; wait_for 5 managed_clock; }; then
    centre
    xdotool mousemove 5 5
    sleep 0.3
    xdotool mousemove "$cx" "$cy" click 3
    if wait_for 3 menus_open 1 && sleep 1.5 && menus_open 1; then
      pass "under a window manager the first right click's menu stays open"
    else
      fail "under a window manager the first right click's menu stays open" \
        "$(menu_count) menus open 1.5 s later"
    fi
    xdotool key Escape
    wait_for 3 menus_open 0
    check_exit "Exit under a window manager ends the program with 0"
  else
    fail "under a window manager the first right click's menu stays open" \
      "openbox or the clock did not start: $(cat "$work/openbox.log")"
  fi
fi

exit 0
