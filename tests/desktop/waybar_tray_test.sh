#!/usr/bin/env bash
# The clock's StatusNotifierItem in a real host: waybar's tray under headless
# sway, both on a session bus of the test's own, driven with real pointer
# input through wayvnc. The icon in the bar, its tooltip on hover, the menu
# waybar builds from the exported dbusmenu on a right click, a left click
# (Activate) bringing the clock's dialog to the front, and Exit chosen there.
# usage: waybar_tray_test.sh VELMORANT
# Set VELMORANT_DESKTOP_KEEP=1 to keep the screenshots and logs after a pass.

# Functions that run through wait_for and the trap look unreachable to it:
# shellcheck disable=SC2317
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/desktop_lib.sh"
source "$here/sway_lib.sh"
sway_requirements waybar dbus-daemon /usr/bin/convert /usr/bin/compare || exit 77

screen_w=1024 screen_h=768 bg='#204060'
bar_h=32 bar_bg='#ffff00'
bar_y=$((screen_h - bar_h))
side=$((screen_h / 2))  # the dial, top right, away from the bar
sway_start waybar-tray "$1"

# A bus with no services to activate: nothing but waybar and the clock on it.
cat >"$work/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=$run/bus</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
chmod a+r "$work/bus.conf"
as_user "$run/bus.pid" dbus-daemon --config-file="$work/bus.conf" --nofork >"$work/bus.log" 2>&1 &
wait_for 10 test -s "$run/bus.pid" && started+=("$(cat "$run/bus.pid")")
wait_for 10 test -S "$run/bus" || { echo "dbus-daemon did not start:"; tail -5 "$work/bus.log"; exit 1; }
session_env+=(DBUS_SESSION_BUS_ADDRESS="unix:path=$run/bus")

# The tray alone in the middle of a flat bar: the parked pointer, in the
# bottom right corner, stays out of its way.
cat >"$work/waybar.json" <<CONF
{"position": "bottom", "height": $bar_h, "modules-center": ["tray"], "tray": {"icon-size": 24}}
CONF
cat >"$work/waybar.css" <<CONF
* { border: none; border-radius: 0; min-height: 0; }
window#waybar { background: $bar_bg; }
CONF
chmod a+r "$work/waybar.json" "$work/waybar.css"
as_user "$run/waybar.pid" waybar -c "$work/waybar.json" -s "$work/waybar.css" >"$work/waybar.log" 2>&1 &
wait_for 10 test -s "$run/waybar.pid" && started+=("$(cat "$run/waybar.pid")")

within() {  # seconds, command...: polls a check that takes screenshots, until the time is up
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.2
  done
}

# The bar's content, "x y w h" on the screen, from a screenshot: every pixel
# of the bar that is not its background, but for the parked pointer's corner.
bar_box() {
  /usr/bin/convert "$shots/$1.png" -crop "${screen_w}x${bar_h}+0+$bar_y" +repage \
    -fill "$bar_bg" -draw "rectangle $((screen_w - 24)),0 $screen_w,$bar_h" \
    -bordercolor "$bar_bg" -border 1 -trim \
    -format "%[fx:page.x-1] %[fx:page.y-1+$bar_y] %w %h" info: 2>/dev/null | grep -v "^-"
}
bar_up() { shot bar && [[ -z $(bar_box bar) ]] && [[ $(pixel bar 10 $((bar_y + 5))) == "$bar_bg" ]]; }
# What changed between two screenshots below the dial and above `bottom`, but
# for the parked pointer's corner: "x y w h" on the screen, or nothing.
changed_box() {  # tag, tag, bottom
  local region=(-crop "${screen_w}x$(($3 - side))+0+$side" +repage
                -fill black -draw "rectangle $((screen_w - 24)),$(($3 - side - 24)) $screen_w,$(($3 - side))")
  /usr/bin/convert \( "$shots/$1.png" +repage \) \( "$shots/$2.png" +repage \) \
    -compose difference -composite "${region[@]}" -threshold 8% -bordercolor black -border 1 -trim \
    -format "%[fx:page.x-1] %[fx:page.y-1+$side] %w %h" info: 2>/dev/null | grep -v "^-"
}
if ! within 15 bar_up; then
  fail "waybar shows an empty bar" "$(tail -3 "$work/waybar.log" | tr '\n' '|')"
  exit 1
fi
shot empty

# The clock's Wayland requests are logged: they tell what a left click asked of
# the compositor.
clock_err=$work/clock.err
as_user "$run/clock.pid" env WAYLAND_DEBUG=1 "$bin" >"$clock_err" 2>&1 &
clock_job=$!
wait_for 10 test -s "$run/clock.pid" && clock_pid=$(cat "$run/clock.pid") && started+=("$clock_pid")

# --- the icon: the clock's own, 24 pixels in the middle of the bar ------------
icon_shown() { shot icon && read -r ix iy iw ih < <(bar_box icon) && ((iw >= 20 && ih >= 20)); }
ix=0 iy=0 iw=0 ih=0
if within 15 icon_shown; then
  # waybar scales the largest pixmap down: compared with the icon file scaled
  # as well, another icon differs by far more than the filters do.
  /usr/bin/convert "$(dirname "$bin")/icons/velmorant-48.png" -resize "${iw}x$ih" \
    -background "$bar_bg" -flatten "$work/icon-want.png"
  /usr/bin/convert "$shots/icon.png" -crop "${iw}x$ih+$ix+$iy" +repage "$work/icon-got.png"
  distance=$(/usr/bin/compare -metric RMSE "$work/icon-got.png" "$work/icon-want.png" null: 2>&1 |
    sed -n 's/.*(\([0-9.e-]*\)).*/\1/p')
  if [[ "$iw $ih" == "24 24" && $ix -gt $((screen_w / 2 - 40)) && $ix -lt $((screen_w / 2 + 16)) ]] &&
    awk -v d="${distance:-1}" 'BEGIN { exit !(d < 0.1) }'; then
    pass "the clock's icon shows in waybar's tray, 24 pixels, in the middle of the bar"
  else
    fail "the clock's icon shows in waybar's tray" "at $ix $iy ${iw}x$ih, distance ${distance:-?} from the icon file"
  fi
else
  fail "the clock's icon shows in waybar's tray" \
    "bar holds '$(bar_box icon)'; waybar: $(tail -2 "$work/waybar.log" | tr '\n' '|'); clock: $(grep -av '^\[' "$clock_err" | head -2 | tr '\n' '|')"
  exit 1
fi
cx=$((ix + iw / 2)) cy=$((iy + ih / 2))
hover() { /usr/bin/python3 "$sway_lib_dir/rfb_pointer.py" "$vnc_port" move "$cx" "$cy"; }

# --- hover: waybar shows the ToolTip, the hint's weekday over its lines --------
# The whole hint is eight lines: far taller than a one-line title would be.
tooltip_up() {
  shot tooltip && read -r tx ty tw th < <(changed_box empty tooltip "$bar_y") &&
    ((th > 100 && tw > 60 && tx <= cx && tx + tw >= cx && ty + th <= bar_y))
}
hover
if within 8 tooltip_up; then
  pass "hovering the icon shows the hint as waybar's tooltip, above the icon"
else
  fail "hovering the icon shows the hint as waybar's tooltip" "changed: '$(changed_box empty tooltip "$bar_y")'"
fi
pointer
settled() { shot before && [[ -z $(changed_box empty before "$bar_y") ]]; }
within 5 settled || fail "the tooltip goes when the pointer leaves" "changed: '$(changed_box empty before "$bar_y")'"

# --- right click: waybar shows the exported menu at the icon --------------------
# waybar does not call ContextMenu: it builds the menu from the dbusmenu and
# pops it up from the bar, its top left corner at the pointer, flipped upwards.
menu_up() {
  shot menu && read -r mx my mw mh < <(changed_box before menu "$screen_h") &&
    ((mh > 150 && mw > 80 && mx >= cx - 8 && mx <= cx + 8 && my + mh >= bar_y)) &&
    [[ $(pixel menu $((mx + mw / 2)) $((my + 4))) != "$bg" ]]
}
open_menu() {  # tag for the failure
  shot before
  pointer move "$cx" "$cy" down 3 up 3
  if within 8 menu_up; then return 0; fi
  fail "$1" "changed: '$(changed_box before menu "$screen_h")'"
  return 1
}
# Face ... is the first item, Exit the last.
first_item() { pointer move $((mx + mw / 2)) $((my + 17)) down 1 up 1; }
last_item() { pointer move $((mx + mw / 2)) $((my + mh - 18)) down 1 up 1; }

face_shown() {  # the clock's Face dialog is in sway's tree
  swaymsg_as -t get_tree 2>/dev/null | /usr/bin/python3 -c '
import json, sys
def walk(node):
    if node.get("pid") == int(sys.argv[1]) and node.get("name") == "Velmorant Face Colours":
        sys.exit(0)
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        walk(child)
walk(json.load(sys.stdin))
sys.exit(1)' "$clock_pid"
}
if open_menu "a right click on the icon opens the clock's menu"; then
  pass "a right click on the icon opens the clock's menu above it"
  first_item
  if within 10 face_shown; then
    pass "Face chosen in waybar's menu opens the clock's Face dialog"
  else
    fail "Face chosen in waybar's menu opens the clock's Face dialog" "no such window in sway's tree"
  fi
fi

# --- left click: Activate does what a press on the icon does ---------------------
# It presents the Face dialog. sway turns the request down (a click on the
# bar gave the clock no input serial), so what is checked is the clock's ask:
# an xdg_activation of the dialog's own surface.
face_surface() {  # the wl_surface of the last toplevel titled as the Face dialog
  awk '/-> xdg_wm_base@[0-9]*\.get_xdg_surface/ { match($0, /xdg_surface@[0-9]*/); xs = substr($0, RSTART, RLENGTH)
         match($0, /wl_surface@[0-9]*/); surface[xs] = substr($0, RSTART, RLENGTH) }
       /-> xdg_surface@[0-9]*\.get_toplevel/ { match($0, /xdg_surface@[0-9]*/); xs = substr($0, RSTART, RLENGTH)
         match($0, /xdg_toplevel@[0-9]*/); toplevel[substr($0, RSTART, RLENGTH)] = surface[xs] }
       /-> xdg_toplevel@[0-9]*\.set_title\("Velmorant Face Colours"\)/ { match($0, /xdg_toplevel@[0-9]*/)
         face = toplevel[substr($0, RSTART, RLENGTH)] }
       END { print face }' "$clock_err"
}
activated_since() {  # line: the surfaces the clock asked to activate after it
  tail -n +"$1" "$clock_err" | grep -a -- '-> xdg_activation_v1@[0-9]*\.activate(' | grep -ao 'wl_surface@[0-9]*'
}
dial_centre() {  # tag: a crop around the dial's hub, which the second hand always crosses
  /usr/bin/convert "$shots/$1.png" -crop "120x120+$((screen_w - side / 2 - 60))+$((side / 2 - 60))" +repage "$work/$1-hub.png"
}
ticking() {
  local moved
  shot tick1 && sleep 1.1 && shot tick2 && dial_centre tick1 && dial_centre tick2 || return 1
  # compare fails when the images differ: its count is what tells.
  moved=$(/usr/bin/compare -metric AE "$work/tick1-hub.png" "$work/tick2-hub.png" null: 2>&1 | cut -d' ' -f1)
  [[ $moved =~ ^[0-9]+$ ]] && ((moved > 0))
}
surface=$(face_surface)
mark=$(($(wc -l <"$clock_err") + 1))
pointer move "$cx" "$cy" down 1 up 1
asked() { activated_since "$mark" | grep -q -x "$surface"; }
if [[ -n $surface ]] && wait_for 5 asked; then
  pass "a left click on the icon asks the compositor to bring the Face dialog to the front"
else
  fail "a left click on the icon asks the compositor to bring the Face dialog to the front" \
    "Face dialog ${surface:-not found}; activated: $(activated_since "$mark" | tr '\n' ' ')"
fi
if running "$clock_pid" && ticking; then
  pass "the clock keeps running and ticking after the click"
else
  fail "the clock keeps running and ticking after the click" "$(grep -av '^\[' "$clock_err" | tail -2 | tr '\n' '|')"
fi

# --- Exit in waybar's menu saves the place and ends the clock ----------------------
if running "$clock_pid" && open_menu "the menu opens again for Exit"; then
  last_item
  if wait_for 10 ended "$clock_pid"; then
    wait "$clock_job"
    code=$?
    forget "$clock_pid"
    saved="$(reg_int Fx) $(reg_int Fy) $(reg_int Fw)"
    if [[ $code == 0 && $saved == "$((screen_w - side)) 0 $side" ]]; then
      pass "Exit chosen in waybar's menu ends the clock, its place saved"
    else
      fail "Exit chosen in waybar's menu ends the clock, its place saved" "exit code $code, saved '$saved'"
    fi
  else
    fail "Exit chosen in waybar's menu ends the clock" "still running"
  fi
fi
if running "$clock_pid"; then
  kill -TERM "$clock_pid"
  wait_for 10 ended "$clock_pid"
fi

# A step of the system clock is reported, and is not a fault of the clock's.
told() { grep -av '^\[\|^velmorant: \(renderer\|surface\|time changed\|zone changed\)' "$clock_err"; }
if [[ -z $(told) ]]; then pass "the clock said nothing on stderr"; else
  fail "the clock said nothing on stderr" "$(told | head -3 | tr '\n' '|')"
fi
