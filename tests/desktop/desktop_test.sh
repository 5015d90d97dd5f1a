#!/usr/bin/env bash
# Runs the real clock on a private X server with a compositor and a tray, and
# drives it as a user would: first place, click-through corners, the second
# copy, dragging, resizing, the menu, the settings file, compositor changes
# and signals.
#
# Usage: desktop_test.sh path/to/velmorant
# Set VELMORANT_DESKTOP_KEEP=1 to keep the screenshots and logs after a pass.

# Functions that run through wait_for and the trap look unreachable to it:
# shellcheck disable=SC2317
set -u

if [[ $# -ne 1 || ! -x $1 ]]; then
  echo "usage: $0 path/to/velmorant" >&2
  exit 2
fi
bin=$(realpath "$1")

if ! command -v Xvfb >/dev/null; then
  echo "Xvfb is not installed: skipping the desktop tests"
  exit 77
fi
missing=()
for tool in xdotool xwininfo xprop xsetroot xev trayer /usr/bin/import /usr/bin/convert; do
  command -v "$tool" >/dev/null || missing+=("$tool")
done
if ! command -v picom >/dev/null && ! command -v xcompmgr >/dev/null; then
  missing+=("picom or xcompmgr")
fi
if ((${#missing[@]} > 0)); then
  echo "not ok - tools: missing ${missing[*]}"
  echo "0 passed, 1 failed"
  exit 1
fi

readonly screen_w=1280 screen_h=800
readonly root_colour='#336699'
# shellcheck source-path=SCRIPTDIR source=desktop_lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/desktop_lib.sh"
desktop_setup desktop
shots=$work/shots
mkdir -p "$shots"
compositor_pid=

no_tooltip() { [[ -z $(windows_of_type TOOLTIP) ]]; }

park_pointer() {  # moves the pointer off the clock and waits for its hint to go
  local x y w h
  read -r x y w h < <(geometry "$clock_win")
  if ((x > 40 || y > 40)); then
    xdotool mousemove 5 5
  else
    xdotool mousemove $((screen_w - 5)) 5
  fi
  wait_for 3 no_tooltip
}

# --- the desktop -----------------------------------------------------------

if ! start_xvfb "${screen_w}x${screen_h}"; then
  fail "X server" "Xvfb did not start: $(cat "$work/xvfb.log")"
  exit 1
fi
xsetroot -solid "$root_colour"
if start_compositor; then pass "compositor runs"; else fail "compositor runs" "no window"; fi
trayer >"$work/trayer.log" 2>&1 &
trayer_pid=$!
started+=("$trayer_pid")
trayer_up() { toplevels | grep -q '("panel" "trayer")'; }
wait_for 10 trayer_up || fail "tray host runs" "trayer shows no panel"

# --- first start -----------------------------------------------------------

if start_clock first; then
  pass "first start: the window appears"
else
  fail "first start: the window appears" "no 'Velmo Clock' window; stderr: $(cat "$clock_err")"
  exit 1
fi
expect_geometry "first start: top right of the screen, side 400" "$clock_win" \
  "$((screen_w - 400)) 0 400 400"
if wait_for 5 trace_is "velmorant: renderer direct2d, composited 1"; then
  pass "first start: composited, drawn by direct2d"
else
  fail "first start: composited, drawn by direct2d" "trace '$(last_trace)'"
fi

props=$(xprop -id "$clock_win")
want_props=(
  'WM_CLASS(STRING) = "velmorant", "velmorant"'
  '_NET_WM_NAME(UTF8_STRING) = "Velmo Clock"'
  # Undecorated: the Motif hints ask for no decorations at all.
  '_MOTIF_WM_HINTS(_MOTIF_WM_HINTS) = 0x2, 0x0, 0x0, 0x0, 0x0'
  # A click may activate it (focus is not taken when it maps).
  'Client accepts input or input focus: True'
)
problems=()
for want in "${want_props[@]}"; do
  grep -qF -- "$want" <<<"$props" || problems+=("no '$want'")
done
# GTK writes _NET_WM_STATE itself when it maps the window, with or without a
# window manager.
state=$(grep '^_NET_WM_STATE(ATOM)' <<<"$props")
[[ $state == *_NET_WM_STATE_SKIP_TASKBAR* && $state == *_NET_WM_STATE_SKIP_PAGER* ]] ||
  problems+=("_NET_WM_STATE '$state'")
if ((${#problems[@]} == 0)); then
  pass "first start: class, title, no decorations, takes input, skips task bar and pager"
else
  fail "first start: class, title, no decorations, takes input, skips task bar and pager" \
    "${problems[*]}"
fi
depth=$(xwininfo -id "$clock_win" | sed -n 's/^ *Depth: //p')
if [[ $depth == 32 ]]; then pass "first start: 32-bit visual"; else
  fail "first start: 32-bit visual" "depth $depth"
fi
# With a compositor too the window's outline is the dial's, so that a
# compositor that draws shadows can follow it.
bounding_shaped() { ! xwininfo -id "$clock_win" -shape | grep -q "No window shape defined"; }
if wait_for 5 bounding_shaped; then
  pass "first start: composited, the window is shaped to the dial"
else
  fail "first start: composited, the window is shaped to the dial" "no bounding shape"
fi

park_pointer
shot 01-first-start
desktop=$(desktop_colour "$shots/01-first-start.png")
if why=$(corners_show "$shots/01-first-start.png" "$desktop"); then
  pass "first start: the desktop shows at the corners, the dial at the centre"
else
  fail "first start: the desktop shows at the corners, the dial at the centre" "$why"
fi

# The tray icon is a window that trayer has taken into its panel.
panel=$(toplevels | awk '/\("panel" "trayer"\)/ {print $1; exit}')
plug=$(xwininfo -id "${panel:-0}" -tree 2>/dev/null |
  awk '/"Velmorant": \("velmorant"/ {print $1; exit}')
if [[ -n $plug ]]; then
  pass "tray icon sits in the tray"
  read -r tx ty tw th < <(geometry "$plug")
  xdotool mousemove $((tx + tw / 2)) $((ty + th / 2)) click 3
  if wait_for 5 menus_open 1; then
    sleep 0.2
    xdotool key Escape
    if wait_for 5 menus_open 0; then pass "tray icon: right click opens the menu, Escape closes it"
    else fail "tray icon: right click opens the menu, Escape closes it" "menu still open"; fi
  else
    fail "tray icon: right click opens the menu, Escape closes it" "no menu"
  fi
else
  fail "tray icon sits in the tray" "no 'Velmorant' window in trayer's panel"
fi

# A tray host that restarts gets the icon back.
tray_docked() {
  local panel
  panel=$(toplevels | awk '/\("panel" "trayer"\)/ {print $1; exit}')
  [[ -n $panel ]] && xwininfo -id "$panel" -tree 2>/dev/null | grep -q '"Velmorant": ("velmorant"'
}
trayer_down() { ! trayer_up; }
kill "$trayer_pid" 2>/dev/null || true
wait_for 5 trayer_down || true
trayer >>"$work/trayer.log" 2>&1 &
started+=("$!")
if wait_for 10 tray_docked; then pass "tray icon returns when the tray host restarts"
else fail "tray icon returns when the tray host restarts" "not in the new panel"; fi

# --- clicks through the transparent corners --------------------------------

# xdotool getmouselocation names no window here: without a window manager no
# window has WM_STATE, and under a compositor the pointer is reported over its
# overlay. So a window below the clock reports the clicks it gets.
xev -geometry "400x400+$((screen_w - 400))+0" -event button >"$work/xev.log" 2>&1 &
xev_pid=$!
started+=("$xev_pid")
xev_up() { toplevels | grep -q '"Event Tester":'; }
if wait_for 10 xev_up; then
  xdotool windowraise "$clock_win"
  sleep 0.2
  xev_got() { grep -qF "root:($1,$2)" "$work/xev.log"; }
  corner_x=$((screen_w - 400 + 3))
  xdotool mousemove "$corner_x" 3 click 1
  if wait_for 3 xev_got "$corner_x" 3; then
    pass "a click on a transparent corner reaches the window below"
  else
    fail "a click on a transparent corner reaches the window below" "the window below got nothing"
  fi
  centre
  xdotool mousemove "$cx" "$cy" click 3
  if wait_for 5 menus_open 1 && ! xev_got "$cx" "$cy"; then
    pass "a click on the dial reaches the clock"
  else
    fail "a click on the dial reaches the clock" \
      "menus $(menu_count), window below got: $(grep -c "root:($cx,$cy)" "$work/xev.log")"
  fi
  sleep 0.2
  xdotool key Escape
  wait_for 5 menus_open 0
else
  fail "a click on a transparent corner reaches the window below" "xev did not start"
fi
kill "$xev_pid" 2>/dev/null
wait_exit "$xev_pid" 5

# --- a menu that cannot open ------------------------------------------------
# GTK shows no menu without the pointer and keyboard; a program holding the
# keyboard takes the menu away, and the clock says why on stderr.

/usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/keyboard_grab.py" >"$work/grab.out" 2>&1 &
grab_pid=$!
started+=("$grab_pid")
if wait_for 5 grep -q grabbed "$work/grab.out"; then
  centre
  xdotool mousemove "$cx" "$cy" click 3
  refused() { grep -q "the menu did not open" "$clock_err"; }
  if wait_for 5 refused && menus_open 0; then
    pass "a menu refused its grab is reported"
  else
    fail "a menu refused its grab is reported" "menus $(menu_count); stderr: $(cat "$clock_err")"
  fi
else
  fail "a menu refused its grab is reported" "no keyboard grab: $(cat "$work/grab.out")"
fi
kill -TERM "$grab_pid" 2>/dev/null
wait_exit "$grab_pid" 5

# --- a second copy ---------------------------------------------------------

first_pid=$clock_pid
first_win=$clock_win
"$bin" >"$work/second.out" 2>"$work/second.err" &
second_pid=$!
started+=("$second_pid")
dialog_found() { dialog=$(find_window Velmorant "$second_pid"); }
if wait_for 10 dialog_found; then
  type=$(xprop -id "$dialog" _NET_WM_WINDOW_TYPE _NET_WM_STATE | tr '\n' ' ')
  if [[ $type == *_NET_WM_WINDOW_TYPE_DIALOG*_NET_WM_STATE_ABOVE* ]] &&
    ! find_window "Velmo Clock" "$second_pid" >/dev/null; then
    pass "second start: a topmost error dialog titled Velmorant, no clock"
  else
    fail "second start: a topmost error dialog titled Velmorant, no clock" "$type"
  fi
  read -r dx dy dw dh < <(geometry "$dialog")
  shot 03-second-start
  /usr/bin/convert "$shots/03-second-start.png" -crop "${dw}x${dh}+${dx}+${dy}" +repage \
    "$shots/03-second-start-dialog.png"
  # The dialog is modal and must have the keyboard before Return counts.
  for _ in 1 2 3 4 5; do
    xdotool windowfocus "$dialog" 2>/dev/null
    xdotool key Return
    wait_for 1 ended "$second_pid" && break
  done
  wait_exit "$second_pid" 5
  if [[ $exit_code == 0 ]]; then pass "second start: Return closes the dialog, the copy exits 0"
  else fail "second start: Return closes the dialog, the copy exits 0" "exit $exit_code"; fi
else
  fail "second start: a topmost error dialog titled Velmorant, no clock" \
    "no dialog; stderr: $(cat "$work/second.err")"
  wait_exit "$second_pid" 0
fi
if running "$first_pid" && viewable "$first_win"; then
  pass "second start: the first copy runs on"
else
  fail "second start: the first copy runs on" "it is gone"
fi
if [[ ! -e $reg ]]; then pass "second start: nothing saved"; else
  fail "second start: nothing saved" "$reg exists"
fi

kill -KILL "$first_pid"
wait_exit "$first_pid" 5
if start_clock after-kill; then
  pass "a start after kill -9 of the running copy succeeds"
else
  fail "a start after kill -9 of the running copy succeeds" "no window; stderr: $(cat "$clock_err")"
  exit 1
fi
expect_geometry "after kill -9 nothing was saved: first place again" "$clock_win" \
  "$((screen_w - 400)) 0 400 400"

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
drag 3 4 -100 0
expect_geometry "right drag stops at 255" "$clock_win" "0 0 255 255"
drag 3 4 400 0
expect_geometry "right drag stops at the screen height" "$clock_win" \
  "0 0 $screen_h $screen_h"
drag 3 4 -100 0
expect_geometry "right drag shrinks" "$clock_win" "0 0 400 400"
drag 3 2 -50 0
expect_geometry "right drag shrinks again" "$clock_win" "0 0 300 300"
drag 1 3 41 15
expect_geometry "left drag after resizing" "$clock_win" "123 45 300 300"

before=$(geometry "$clock_win")
if open_menu; then
  menu=$(windows_of_type POPUP_MENU)
  read -r mx _ < <(geometry "$menu")
  english_offset=$((mx - cx))
  pass "right click without movement opens the menu"
  shot 04-menu-english
  xdotool key Escape
  if wait_for 5 menus_open 0; then pass "Escape closes the menu"; else
    fail "Escape closes the menu" "still open"
  fi
else
  english_offset=none
  fail "right click without movement opens the menu" "no menu"
fi
if [[ $(geometry "$clock_win") == "$before" ]]; then pass "a right click moves nothing"; else
  fail "a right click moves nothing" "$before became $(geometry "$clock_win")"
fi

# --- Exit saves, the next start restores -----------------------------------

check_exit() {  # check name: chooses Exit in the menu, the copy must end with 0
  if ! menu_exit; then
    fail "$1" "no menu"
    kill -TERM "$clock_pid"
    wait_exit "$clock_pid" 10
    return
  fi
  wait_exit "$clock_pid" 10
  if [[ $exit_code == 0 ]]; then pass "$1"; else fail "$1" "exit $exit_code"; fi
}
check_exit "Exit in the menu ends the program with 0"

want_names="AutoRun Path Version Language HandsColor FrameColor SpotsColor DotsColor SecColor \
PinColor BKColor Frame Spots Dots Sec BLB BLT Hide OnTop Fx Fy Fw Fh"
names=$(reg_text 2>/dev/null | sed -n 's/^"\([A-Za-z]*\)"=.*/\1/p' | tr '\n' ' ')
if [[ $(head -c 2 "$reg" | od -An -tx1 | tr -d ' \n') == fffe &&
  $(reg_text 2>/dev/null | head -1) == $'Windows Registry Editor Version 5.00\r' ]] &&
  reg_text | grep -qxF $'[HKEY_CURRENT_USER\\Software\\Brontavellicor\\Velmorant]\r' &&
  [[ ${names% } == "$want_names" && $(reg_value Version) == '"2"' ]]; then
  pass "Exit saves every value, in order, with Version 2"
else
  fail "Exit saves every value, in order, with Version 2" \
    "file: $(reg_text 2>&1 | head -c 300 | tr '\r\n' ' ')"
fi
saved="$(reg_int Fx) $(reg_int Fy) $(reg_int Fw) $(reg_int Fh) $(reg_int Language)"
if [[ $saved == "123 45 300 300 2" && $(reg_value Path) == "\"$bin\"" ]]; then
  pass "Exit saves the place, the size, English and the program's path"
else
  fail "Exit saves the place, the size, English and the program's path" \
    "Fx Fy Fw Fh Language: $saved, Path $(reg_value Path)"
fi

start_clock restored || fail "next start" "no window"
expect_geometry "next start restores the place and size" "$clock_win" "123 45 300 300"

menu_offset() {  # screenshot name: opens the menu at the clock's centre, sets menu_right
  open_menu || return 1
  local menu mx mw
  menu=$(windows_of_type POPUP_MENU)
  read -r mx _ mw _ < <(geometry "$menu")
  menu_right=$((mx + mw - cx))
  shot "$1"
  xdotool key Escape
  wait_for 5 menus_open 0
}
# Right to left, the menu opens leftwards from the pointer; left to right it
# opens rightwards.
check_rtl() {  # check name
  if [[ $english_offset != none ]] && ((english_offset >= -8 && english_offset <= 8)) &&
    ((menu_right >= -8 && menu_right <= 8)); then
    pass "$1"
  else
    fail "$1" "English menu's left edge at pointer x + $english_offset," \
      "now its right edge at pointer x + $menu_right"
  fi
}
if choose_persian && menu_offset 05-menu-persian; then
  check_rtl "after choosing Persian the menu reads right to left"
else
  fail "after choosing Persian the menu reads right to left" "menu did not open"
fi
check_exit "Exit in Persian ends the program with 0"
if [[ $(reg_int Language) == 0 ]]; then pass "Persian is saved as Language 0"; else
  fail "Persian is saved as Language 0" "Language $(reg_value Language)"
fi

start_clock persian || fail "start in Persian" "no window"
if menu_offset 05-menu-persian-restored; then
  check_rtl "the next start keeps the menu right to left"
else
  fail "the next start keeps the menu right to left" "menu did not open"
fi

# --- the compositor goes and comes back ------------------------------------

kill "$compositor_pid"
wait_exit "$compositor_pid" 5
wait_for 10 compositor_gone
if wait_for 10 trace_is "velmorant: renderer gdiplus, composited 0"; then
  pass "without a compositor: drawn by gdiplus"
else
  fail "without a compositor: drawn by gdiplus" "trace '$(last_trace)'"
fi
if running "$clock_pid" && viewable "$clock_win" && has_geometry "$clock_win" "123 45 300 300"; then
  pass "without a compositor: the clock stays in place"
else
  fail "without a compositor: the clock stays in place" "geometry $(geometry "$clock_win")"
fi
park_pointer
sleep 0.3  # the server repaints what the shape uncovered
shot 07-no-compositor
if why=$(corners_show "$shots/07-no-compositor.png" "$root_colour"); then
  pass "without a compositor: the root colour shows at the corners"
else
  fail "without a compositor: the root colour shows at the corners" "$why"
fi
# With no compositor the server itself says what is under the pointer.
root_id=$(xwininfo -root | sed -n 's/.*Window id: \(0x[0-9a-f]*\).*/\1/p')
under() { xdotool mousemove "$1" "$2" getmouselocation --shell | sed -n 's/^WINDOW=//p'; }
read -r x y _ < <(geometry "$clock_win")
corner=$(under $((x + 3)) $((y + 3)))
centre
middle=$(under "$cx" "$cy")
if ((${corner:-0} == root_id && ${middle:-0} != root_id)); then
  pass "without a compositor: the pointer is over the desktop at a corner, not at the centre"
else
  fail "without a compositor: the pointer is over the desktop at a corner, not at the centre" \
    "corner $corner, centre $middle, root $((root_id))"
fi
park_pointer

if start_compositor && wait_for 10 trace_is "velmorant: renderer direct2d, composited 1"; then
  pass "compositor back: drawn by direct2d"
else
  fail "compositor back: drawn by direct2d" "trace '$(last_trace)'"
fi
sleep 0.3
shot 07-compositor-back
desktop=$(desktop_colour "$shots/07-compositor-back.png")
if why=$(corners_show "$shots/07-compositor-back.png" "$desktop"); then
  pass "compositor back: the desktop shows at the corners"
else
  fail "compositor back: the desktop shows at the corners" "$why"
fi

# --- SIGTERM saves ---------------------------------------------------------

drag 1 2 5 5
expect_geometry "a last drag" "$clock_win" "133 55 300 300"
kill -TERM "$clock_pid"
wait_exit "$clock_pid" 10
if [[ $exit_code == 0 ]]; then pass "SIGTERM ends the program with 0"; else
  fail "SIGTERM ends the program with 0" "exit $exit_code"
fi
saved="$(reg_int Fx) $(reg_int Fy) $(reg_int Language)"
if [[ $saved == "133 55 0" ]]; then pass "SIGTERM saves the settings"; else
  fail "SIGTERM saves the settings" "Fx Fy Language: $saved"
fi

# --- hand-written settings files -------------------------------------------

write_reg() {  # version, then "Name=dword" pairs in reading order
  local version=$1 pair
  shift
  {
    printf 'Windows Registry Editor Version 5.00\r\n\r\n'
    printf '[HKEY_CURRENT_USER\\Software\\Brontavellicor\\Velmorant]\r\n'
    printf '"Version"="%s"\r\n' "$version"
    for pair in "$@"; do printf '"%s"=dword:%s\r\n' "${pair%=*}" "${pair#*=}"; done
  } >"$reg"
}
dwords() {  # Fx Fy Fw (hex)
  echo Language=00000002 OnTop=00000000 Hide=00000000 AutoRun=00000000 \
    "Fx=$1" "Fy=$2" "Fw=$3" "Fh=$3"
}

# shellcheck disable=SC2046
write_reg 1 $(dwords 00000064 00000064 0000012c)
if start_clock version-1; then
  expect_geometry "Version 1: the settings are dropped, first place" "$clock_win" \
    "$((screen_w - 400)) 0 400 400"
  check_exit "Version 1: Exit ends the program with 0"
  if [[ $(reg_value Version) == '"2"' && $(reg_int Fx) == $((screen_w - 400)) ]]; then
    pass "Version 1: rewritten with Version 2 at exit"
  else
    fail "Version 1: rewritten with Version 2 at exit" \
      "Version $(reg_value Version), Fx $(reg_int Fx)"
  fi
else
  fail "Version 1: the settings are dropped, first place" "no window"
fi

# shellcheck disable=SC2046
write_reg 2 $(dwords fffffe0c 00000064 00000064)
if start_clock clamped; then
  expect_geometry "left -500 and side 100 start at left 0 with side 255" "$clock_win" \
    "0 100 255 255"
  kill -TERM "$clock_pid"
  wait_exit "$clock_pid" 10
  saved="$(reg_int Fx) $(reg_int Fy) $(reg_int Fw) $(reg_int Fh)"
  if [[ $exit_code == 0 && $saved == "0 100 255 255" ]]; then
    pass "the clamped place and size are saved"
  else
    fail "the clamped place and size are saved" "exit $exit_code, Fx Fy Fw Fh $saved"
  fi
else
  fail "left -500 and side 100 start at left 0 with side 255" "no window"
fi

head -c 3000 /dev/urandom >"$reg"
if start_clock garbage; then
  expect_geometry "a file of random bytes: first place" "$clock_win" \
    "$((screen_w - 400)) 0 400 400"
  sleep 0.5
  kill -TERM "$clock_pid"
  wait_exit "$clock_pid" 10
  if [[ $exit_code == 0 && $(reg_value Version) == '"2"' ]]; then
    pass "a file of random bytes is replaced at exit"
  else
    fail "a file of random bytes is replaced at exit" \
      "exit $exit_code, Version $(reg_value Version)"
  fi
else
  fail "a file of random bytes: first place" "no window; stderr: $(cat "$clock_err")"
fi

# --- a kill in the middle of a save ----------------------------------------
# SIGTERM starts a save and SIGKILL follows at once or a few milliseconds
# later: whatever the moment, the settings file is the old one or the new one,
# whole.
reg_whole() {
  local text
  text=$(reg_text 2>/dev/null) || return 1
  [[ $(head -n 1 <<<"$text" | tr -d '\r') == "Windows Registry Editor Version 5.00" ]] &&
    grep -q '^"Version"="2"' <<<"$text" && grep -q '^"Fh"=dword:[0-9a-f]\{8\}' <<<"$text"
}
torn=0
rounds=0
for round in $(seq 12); do
  start_clock "kill-$round" || continue
  rounds=$((rounds + 1))
  kill -TERM "$clock_pid"
  sleep "0.00$((RANDOM % 10))"
  kill -KILL "$clock_pid" 2>/dev/null || true
  wait_exit "$clock_pid" 5
  reg_whole || torn=$((torn + 1))
done
if ((rounds == 12 && torn == 0)); then pass "kill -9 during a save never leaves a torn file"
else fail "kill -9 during a save never leaves a torn file" "$torn torn of $rounds rounds"; fi

# --- the display goes away (last: it ends this X server) ---------------------
# A session can end by closing the display without signalling its clients:
# the clock saves before it goes.
rm -f "$reg"
if start_clock display-lost; then
  drag 1 4 -25 15
  read -r lost_x lost_y _ _ < <(geometry "$clock_win")
  kill "$xvfb_pid" 2>/dev/null || true
  wait_exit "$clock_pid" 10
  saved="$(reg_int Fx) $(reg_int Fy)"
  if [[ $exit_code == 0 && $saved == "$lost_x $lost_y" ]]; then
    pass "losing the display saves the settings and exits with 0"
  else
    fail "losing the display saves the settings and exits with 0" \
      "exit $exit_code, Fx Fy $saved, window was at $lost_x $lost_y"
  fi
else
  fail "losing the display saves the settings and exits with 0" "no window"
fi

exit 0
