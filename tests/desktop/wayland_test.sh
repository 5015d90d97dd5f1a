#!/usr/bin/env bash
# The clock as a layer surface under headless sway: where it first appears,
# moving and resizing it with real pointer input through wayvnc, transparent
# corners, clicks through them; and the window system it picks when the
# compositor offers no layer shell, or when there is no desktop at all.
# usage: wayland_test.sh VELMORANT
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/desktop_lib.sh"
source "$here/sway_lib.sh"
sway_requirements Xvfb xwininfo /usr/bin/convert || exit 77

screen_w=1280 screen_h=1024 bg='#204060'
sway_start wayland "$1"

# The dial's bounding box, "x y w h", from a screenshot: every pixel that is
# not the background, but for the parked pointer's corner.
dial_box() {
  /usr/bin/convert "$shots/$1.png" -fill "$bg" -draw "rectangle $((screen_w - 24)),$((screen_h - 24)) $screen_w,$screen_h" \
    -bordercolor "$bg" -border 1 -trim \
    -format '%[fx:page.x-1] %[fx:page.y-1] %w %h' info: 2>/dev/null
}

clock_env=()
start_clock() {
  clock_err=${clock_err:-$work/clock.err}
  rm -f "$run/clock.pid"
  as_user "$run/clock.pid" env "${clock_env[@]}" "$bin" "$@" >"$clock_err" 2>&1 &
  wait_for 10 test -s "$run/clock.pid" && clock_pid=$(cat "$run/clock.pid") && started+=("$clock_pid")
}
clock_shows() {  # tag: a screenshot with a dial in it
  shot "$1" && [[ -n $(dial_box "$1") && $(dial_box "$1") != "0 0 $((screen_w + 2))"* ]]
}
settle() {  # tag, "x y w h": waits until the screen shows the dial with that box
  local tries=40
  until shot "$1" && [[ $(dial_box "$1") == "$2" ]]; do
    ((tries-- > 0)) || return 1
    sleep 0.25
  done
}

# The first place: top right, half the shorter side.
pointer
start_clock
side=$((screen_h / 2))
first="$((screen_w - side)) 0 $side $side"
if settle first "$first"; then
  pass "a layer surface, first placed top right with half the shorter side"
else
  fail "first place" "$(dial_box first), trace: $(head -3 "$clock_err" | tr '\n' ' ')"
fi

# Corners: the background shows through; the middle is the dial.
if [[ $(pixel first $((screen_w - side + 3)) 3) == "$bg" &&
      $(pixel first $((screen_w - 3)) $((side - 3))) == "$bg" &&
      $(pixel first $((screen_w - side / 2)) $((side / 2 + side / 4))) != "$bg" ]]; then
  pass "the dial's corners are transparent"
else
  fail "transparent corners" "corner $(pixel first $((screen_w - side + 3)) 3)"
fi

# Left drags of exact travel, in many small steps: the dial lands exactly
# there, and stops at the output's edges.
cx=$((screen_w - side / 2)) cy=$((side / 2)) drags=0
drag_case() {  # name, dx, dy, expected "x y w h"
  local tag=drag$((++drags))
  pointer move "$cx" "$cy" down 1 glide $((cx + $2)) $((cy + $3)) 40 up 1
  if settle "$tag" "$4"; then pass "left drag: $1"; else fail "left drag: $1" "$(dial_box "$tag"), wanted $4"; fi
  read -r x y _ <<<"$4"
  cx=$((x + side / 2)) cy=$((y + side / 2))
}
drag_case "by -300, +200" -300 200 "$((screen_w - side - 300)) 200 $side $side"
drag_case "by -157, +61" -157 61 "$((screen_w - side - 457)) 261 $side $side"
drag_case "past the left and bottom edges" -1000 900 "0 $((screen_h - side)) $side $side"

# A right drag resizes from the top left corner, horizontal travel only.
pointer move "$cx" "$cy" down 3 glide $((cx - 112)) $((cy + 50)) 30 up 3
new_side=$((side - 112))
if settle resized "0 $((screen_h - side)) $new_side $new_side"; then
  pass "right drag resizes"
else
  fail "right drag resizes" "$(dial_box resized)"
fi

# A click on a transparent corner reaches what is under it (the desktop):
# the clock neither moves nor opens its menu.
pointer move 2 $((screen_h - side + 2)) down 1 glide 200 $((screen_h - side - 100)) 20 up 1
if settle through "0 $((screen_h - side)) $new_side $new_side"; then
  pass "a drag on a transparent corner passes through"
else
  fail "click-through at a corner" "$(dial_box through)"
fi

# A right click opens the menu at the pointer, as a popup of the layer
# surface; its last item, Exit, saves and ends the clock. The menu is found by
# its white background in a column just right of the pointer, and not left of
# it. The dial's hands and pin are cream, never quite white, so wherever they
# point they are not taken for the menu.
menu_rows() {  # screenshot, x, y: how far down from y column x stays white (a menu's separators are thin)
  /usr/bin/convert "$shots/$1.png" -crop "1x600+$2+$3" +repage -depth 8 txt:- 2>/dev/null |
    awk -F'[(),]' 'NR > 1 && !gap { if ($3 >= 250 && $4 >= 250 && $5 >= 250) last = NR - 1; else if (NR - 1 - last > 4) gap = 1 }
                   END { print last + 0 }'
}
# (awk reads to the end: leaving early would fail the pipeline on convert's
# broken pipe, and with it the check.)
mx=$((new_side / 2)) my=$((screen_h - side + new_side / 2))
right_click_menu() { pointer move "$mx" "$my" down 3 up 3; }
right_click_menu
menu_up() {
  shot menu && rows=$(menu_rows menu $((mx + 20)) $((my + 4))) && ((rows > 60)) &&
    (($(menu_rows menu $((mx - 6)) $((my + 4))) < 10))
}
if wait_for 8 menu_up; then
  pass "a right click opens the menu at the pointer"
  pointer move $((mx + 20)) $((my + rows - 10)) down 1 up 1
  if wait_for 10 ended "$clock_pid"; then pass "Exit in the menu ends the clock"; else
    fail "Exit in the menu ends the clock" "still running"
  fi
else
  fail "a right click opens the menu at the pointer" \
    "${rows:-0} light rows right of $mx,$my; $(grep -v '^velmorant: renderer' "$clock_err" | head -2 | tr '\n' ' ')"
fi

# The settings kept at exit are the place the screen shows.
running "$clock_pid" && kill -TERM "$clock_pid"
wait_for 10 ended "$clock_pid"
saved="$(reg_int Fx) $(reg_int Fy) $(reg_int Fw)"
if [[ $saved == "0 $((screen_h - side)) $new_side" ]]; then
  pass "the place and size are saved"
else
  fail "saved place" "$saved"
fi

# A step of the system clock is reported, and redraws the whole dial: it is
# not a fault of the clock's.
told() { grep -v '^velmorant: \(renderer\|time changed\|zone changed\)' "$clock_err"; }
if [[ -z $(told) ]]; then pass "the clock said nothing on stderr"; else
  fail "the clock said nothing on stderr" "$(told | head -3 | tr '\n' '|')"
fi

# The clock again, its Wayland requests logged: what a tick of the second
# hand damages, the menu's On Top, and the output changing under it.
clock_env=(WAYLAND_DEBUG=1) clock_err=$work/clock-wl.err
start_clock
box="0 $((screen_h - side)) $new_side $new_side"
settle again "$box" || fail "the clock comes back where it was saved" "$(dial_box again)"
# A new scale keeps the dial where it is on the screen, and as large: the
# clock lives in device pixels, which grim's screenshots count.
swaymsg_as output HEADLESS-1 scale 2 >/dev/null
if settle output-scale2 "$box"; then pass "a new scale keeps the dial's place and size on the screen"; else
  fail "a new scale keeps the dial's place and size on the screen" "$(dial_box output-scale2)"
fi
swaymsg_as output HEADLESS-1 scale 1 >/dev/null
swaymsg_as seat - cursor set "$screen_w" "$screen_h" >/dev/null  # parked again: it kept its logical place
settle output-scale1 "$box" || fail "back at scale 1" "$(dial_box output-scale1)"
# The layer surface's wl_surface, and each commit's damage on it, "w h ..."
# per commit from the mark on.
wl_surface=$(grep -ao 'get_layer_surface(new id [^,]*, wl_surface@[0-9]*' "$clock_err" | tail -1 | sed 's/.*wl_surface@//')
commits_since() {  # line: one line per commit of the surface after that line of the log
  tail -n +"$1" "$clock_err" | awk -v s="wl_surface@$wl_surface." '
    index($0, s "damage") { sub(/.*\(/, ""); sub(/\).*/, ""); split($0, a, ", "); d = d " " a[3] "x" a[4] }
    index($0, s "attach(wl_buffer") { attached = 1 }
    index($0, s "commit()") { if (attached || d != "") print (attached ? "attach" : "-") d; d = ""; attached = 0 }'
}
# A new minute redraws the whole face, so one commit of a few may be whole.
ticks_logged() { (($(commits_since "$mark" | wc -l) >= 4)); }
# Ticks measured across a step of the system clock are measured again.
clock_stepped() { tail -n +"$mark" "$clock_err" | grep -q '^velmorant: time changed'; }
for _ in 1 2 3; do
  mark=$(wc -l <"$clock_err")
  [[ -n $wl_surface ]] && wait_for 10 ticks_logged && ! clock_stepped && break
done
if [[ -n $wl_surface ]] && ticks_logged; then
  big=$(commits_since "$mark" | head -4 | awk -v side="$new_side" '
    { for (i = 2; i <= NF; i++) { split($i, r, "x"); if (r[1] * r[2] > side * side / 4) { n++; break } } }
    END { print n + 0 }')
  if ((big <= 1)); then pass "a tick damages only the second hand's rectangles"; else
    fail "a tick damages only the second hand's rectangles" "$(commits_since "$mark" | head -3 | tr '\n' '|')"
  fi
  # Ticks take turns with the two halves of one pool made once: no new
  # memory or pool. Each attachment has a wl_buffer of its own (see
  # wayland_shm_buffers.cpp), so the compositor sends no release of one to
  # wake the clock between ticks. One release may still cross the clock's
  # destroy of that buffer on a loaded machine (seen under ASan); a release
  # for every tick is what must not come back.
  pools=$(tail -n +"$mark" "$clock_err" | grep -ac 'create_pool')
  regions=$(tail -n +"$mark" "$clock_err" | grep -ao 'create_buffer(new id wl_buffer@[0-9]*, [0-9]*' |
    sed 's/.*, //' | sort -u | wc -l)
  answers=$(tail -n +"$mark" "$clock_err" | awk -v s="wl_surface@$wl_surface.attach(wl_buffer@" '
    index($0, s) { id = substr($0, index($0, s) + length(s)); sub(/,.*/, "", id); ours[id] = 1 }
    match($0, /wl_buffer@[0-9]+\.release\(\)/) { if (substr($0, RSTART + 10, RLENGTH - 20) in ours) n++ }
    END { print n + 0 }')
  if ((pools == 0 && regions <= 2 && answers <= 1)); then
    pass "ticks make no memory and are not answered: two frames of one pool in turn"
  else
    fail "ticks make no memory and are not answered: two frames of one pool in turn" \
      "$pools pools made, $regions regions attached, $answers releases of attached buffers"
  fi
else
  fail "a tick damages only the second hand's rectangles" "surface ${wl_surface:-?}, no commits logged"
fi

# On Top lifts the clock from the bottom layer, under other clients' windows,
# to the overlay layer, over them; chosen again it puts it back.
on_top_item() {  # the fourth of seven items, after a separator: a third of the way down
  right_click_menu
  wait_for 5 menu_up || return 1
  pointer move $((mx + 20)) $((my + rows / 3)) down 1 up 1
}
red='#ff0000'
covered() { shot "$1" && [[ $(pixel "$1" "$mx" "$my") == "$red" ]]; }
uncovered() { shot "$1" && [[ $(pixel "$1" 900 100) == "$red" && $(pixel "$1" "$mx" "$my") != "$red" ]]; }
if on_top_item; then
  as_user "$run/cover.pid" /usr/bin/python3 -c '
import gi; gi.require_version("Gtk", "3.0"); from gi.repository import Gtk
w = Gtk.Window(title="cover"); w.connect("destroy", Gtk.main_quit)
css = Gtk.CssProvider(); css.load_from_data(b"window { background: #ff0000; }")
w.get_style_context().add_provider(css, Gtk.STYLE_PROVIDER_PRIORITY_USER)
w.show_all(); Gtk.main()' >"$work/cover.err" 2>&1 &
  wait_for 10 test -s "$run/cover.pid" && started+=("$(cat "$run/cover.pid")")
  if wait_for 10 uncovered ontop; then pass "On Top: over another client's window"; else
    fail "On Top: over another client's window" "pixel $(pixel ontop "$mx" "$my"), $(head -2 "$work/cover.err")"
  fi
  if on_top_item && wait_for 10 covered bottom; then pass "On Top off: under another client's window"; else
    fail "On Top off: under another client's window" "pixel $(pixel bottom "$mx" "$my")"
  fi
  kill -TERM "$(cat "$run/cover.pid")"
else
  fail "On Top" "no menu, or the click on it failed: $(tail -2 "$work/pointer.err" 2>/dev/null | tr "\n" " ")"
fi

# The Info dialog (the item above Exit) closes on a click outside it, on the
# clock too, though a layer surface takes no focus from it.
dialog_up() { swaymsg_as -t get_tree | grep -q '"app_id": *"velmorant"'; }
dialog_gone() { ! dialog_up; }
right_click_menu
if wait_for 5 menu_up && pointer move $((mx + 20)) $((my + rows - 35)) down 1 up 1 &&
  wait_for 10 dialog_up; then
  pointer move 3 "$my" down 1 up 1
  if wait_for 10 dialog_gone; then pass "a click on the clock closes the Info dialog"; else
    fail "a click on the clock closes the Info dialog" "still open"
  fi
else
  fail "a click on the clock closes the Info dialog" "the dialog did not open"
fi
saved_box=$box

# A smaller output: the side shrinks to its height and the place is pulled
# back in, as on any display change.
swaymsg_as output HEADLESS-1 resolution 800x300 >/dev/null
screen_w=800 screen_h=300
if settle output-small "0 0 300 300"; then pass "a smaller output shrinks and pulls the clock in"; else
  fail "a smaller output shrinks and pulls the clock in" "$(dial_box output-small)"
fi
kill -TERM "$clock_pid"
wait_for 10 ended "$clock_pid"
saved="$(reg_int Fx) $(reg_int Fy) $(reg_int Fw)"
if [[ $saved == "0 0 300" ]]; then pass "the saved place agrees with the screen"; else
  fail "the saved place after the output change" "$saved"
fi
told_wl() { grep -av '^\[\|^velmorant: \(renderer\|surface\|time changed\|zone changed\)' "$clock_err"; }
if [[ -z $(told_wl) ]]; then pass "nothing on stderr through output changes"; else
  fail "nothing on stderr through output changes" "$(told_wl | head -3 | tr '\n' '|')"
fi

# With the second hand off nothing changes within a minute: no buffer is
# attached between the first frame and the next minute.
reg_text | sed 's/^"Sec"=dword:.*/"Sec"=dword:00000000\r/' >"$work/sec-off.reg" && cat "$work/sec-off.reg" >"$reg"
late_in_minute() { (($(date +%-S) >= 55)); }
while late_in_minute; do sleep 0.5; done
minute=$(date +%H%M)
clock_err=$work/clock-sec.err
start_clock
if settle sec-off "0 0 300 300"; then
  wl_surface=$(grep -ao 'get_layer_surface(new id [^,]*, wl_surface@[0-9]*' "$clock_err" | tail -1 | sed 's/.*wl_surface@//')
  mark=$(wc -l <"$clock_err")
  sleep 3  # the absence of ticks can only be waited for
  attached=$(commits_since "$mark" | grep -c '^attach')
  if [[ $(date +%H%M) != "$minute" ]]; then
    echo "skipped: the minute turned while waiting for no ticks"
  elif [[ $attached == 0 ]]; then pass "the second hand off: nothing attached within the minute"; else
    fail "the second hand off: nothing attached within the minute" "$attached commits with a buffer"
  fi
else
  fail "the second hand off" "$(dial_box sec-off)"
fi

# The compositor dies: the clock, whose connection breaks, saves what changed
# before it ends (here the smaller side an output change gave it).
swaymsg_as output HEADLESS-1 resolution 400x200 >/dev/null
screen_w=400 screen_h=200
settle sec-small "0 0 200 200" || fail "a smaller output again" "$(dial_box sec-small)"
kill -KILL "$sway_pid"
if wait_for 10 ended "$clock_pid" && [[ $(reg_int Fw) == 200 ]]; then
  pass "the compositor dies: the clock saves and ends"
else
  fail "the compositor dies: the clock saves and ends" "Fw $(reg_int Fw), $(tail -2 "$clock_err" | tr '\n' ' ')"
fi
kill -TERM "$clock_pid" 2>/dev/null
wait_for 10 ended "$clock_pid"

# A compositor without the layer shell: X11 when there is an X display, one
# line and exit 1 when there is none; --backend=wayland refuses it too.
fake=$work/run/fake-wayland
/usr/bin/python3 "$here/fake_wayland_registry.py" "$fake" wl_compositor wl_shm xdg_wm_base &
started+=($!)
wait_for 5 test -S "$fake" || { fail "fake compositor" "no socket"; exit 1; }
start_xvfb 640x480
# On X11 the clock's window shows on the X server.
DISPLAY=$DISPLAY WAYLAND_DISPLAY=$fake "$bin" >"$work/choice-x11.err" 2>&1 &
x11_pid=$!
started+=("$x11_pid")
on_x() { xwininfo -root -tree 2>/dev/null | grep -q '"Velmo Clock"'; }
if wait_for 10 on_x; then
  pass "no layer shell: an X11 window"
else
  fail "no layer shell: an X11 window" "$(head -2 "$work/choice-x11.err")"
fi
kill -TERM "$x11_pid"
wait_for 10 ended "$x11_pid"
for case in "none|" "forced|--backend=wayland"; do
  IFS='|' read -r name option <<<"$case"
  err=$work/choice-$name.err
  DISPLAY= WAYLAND_DISPLAY=$fake timeout 5 "$bin" $option >"$err" 2>&1
  code=$?
  if [[ $code == 1 && $(wc -l <"$err") == 1 ]] && grep -q 'cannot float on this desktop' "$err"; then
    pass "no layer shell: $name, one line and exit 1"
  else
    fail "no layer shell: $name" "exit $code: $(head -2 "$err")"
  fi
done
