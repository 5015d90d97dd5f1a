#!/usr/bin/env bash
# Runs the real clock as a Linux session meets it: a tray that comes after
# the clock, a start in a tray that prints nothing, the hint after the menu was
# dismissed, one clock for each display, a change of the system's time zone,
# and a monitor at double scale, where the dial must be drawn at the device's
# pixels, not stretched.
#
# Usage: session_test.sh path/to/velmorant path/to/velmorant-tool
# Set VELMORANT_DESKTOP_KEEP=1 to keep the logs after a pass.

# Functions that run through wait_for and the trap look unreachable to it:
# shellcheck disable=SC2317
set -u

if [[ $# -ne 2 || ! -x $1 || ! -x $2 ]]; then
  echo "usage: $0 path/to/velmorant path/to/velmorant-tool" >&2
  exit 2
fi
bin=$(realpath "$1")
tool=$(realpath "$2")

missing=()
for program in Xvfb trayer xdotool xwininfo xprop xsetroot iconv; do
  command -v "$program" >/dev/null || missing+=("$program")
done
faketime_lib=$(find /usr/lib -name libfaketime.so.1 -print -quit 2>/dev/null)
[[ -n $faketime_lib ]] || missing+=(libfaketime)
[[ -x /usr/bin/convert && -x /usr/bin/compare ]] || missing+=(imagemagick)
if ((${#missing[@]} > 0)); then
  echo "missing ${missing[*]}: skipping the session tests"
  exit 77
fi

# shellcheck source-path=SCRIPTDIR source=desktop_lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/desktop_lib.sh"
desktop_setup session

readonly screen_w=1280 screen_h=800
if ! start_xvfb "${screen_w}x${screen_h}"; then
  fail "X server" "Xvfb did not start: $(cat "$work/xvfb.log")"
  exit 1
fi
first_display=$DISPLAY


# --- no tray: a clock saved hidden still shows --------------------------------
mkdir -p "$(dirname "$reg")"
write_hidden() {
{
  printf 'Windows Registry Editor Version 5.00\r\n\r\n'
  printf '[HKEY_CURRENT_USER\\Software\\Brontavellicor\\Velmorant]\r\n'
  printf '"Version"="2"\r\n"Language"=dword:00000002\r\n"OnTop"=dword:00000000\r\n'
  printf '"Hide"=dword:00000001\r\n'
} >"$reg"
}
write_hidden
if start_clock no-tray; then
  pass "without a tray a clock saved hidden shows, or it could never be shown again"
else
  fail "without a tray a clock saved hidden shows, or it could never be shown again" "no window"
fi
rm -f "$reg"

trayer >"$work/trayer.log" 2>&1 &
started+=("$!")
trayer_up() { toplevels | grep -q '("panel" "trayer")'; }
wait_for 10 trayer_up || fail "tray host runs" "trayer shows no panel"

# --- a tray that comes after the clock ----------------------------------------
# The icon docks in it, and the clock learns it has a tray: Hide, greyed
# until then, now hides it (the keyboard skips greyed items).
tray_docked() {
  local panel
  panel=$(toplevels | awk '/\("panel" "trayer"\)/ {print $1; exit}')
  [[ -n $panel ]] && xwininfo -id "$panel" -tree 2>/dev/null | grep -q '"Velmorant": ("velmorant"'
}
clock_hidden() { ! viewable "$clock_win"; }
if [[ -n $clock_win ]]; then
  if ! wait_for 10 tray_docked; then
    fail "a tray that comes after the clock takes its icon" "not in the panel"
  else
    pass "a tray that comes after the clock takes its icon"
    if open_menu && xdotool key Up Up Up Up Return && wait_for 5 clock_hidden; then
      pass "once the icon docks, Hide hides the clock in the tray"
    else
      fail "once the icon docks, Hide hides the clock in the tray" "still shown"
    fi
  fi
  end_clock
fi
rm -f "$reg"

# With a tray, the same settings start the clock hidden, in the tray alone.
write_hidden
clock_err=$work/hidden-in-tray.err
"$bin" >/dev/null 2>"$clock_err" &
clock_pid=$!
started+=("$clock_pid")
sleep 3
if running "$clock_pid" && ! clock_found; then
  pass "with a tray a clock saved hidden starts hidden"
else
  fail "with a tray a clock saved hidden starts hidden" "window $clock_win"
fi
end_clock
rm -f "$reg"

# What the clock said on stderr beyond the lines it traces for tests.
told() { grep -v '^velmorant: \(renderer\|time changed\|zone changed\)' "$clock_err"; }

# --- a start in a tray prints nothing -----------------------------------------
if start_clock clean; then
  sleep 1.5  # the tray icon docks meanwhile
  if [[ -z $(told) ]]; then pass "a start in a tray prints nothing"; else
    fail "a start in a tray prints nothing" "$(told | head -3)"
  fi
else
  fail "a start in a tray prints nothing" "no window"
  exit 1
fi

# --- the tray icon: whole, at the tray's size, as sharp as its file -----------
icons=$(dirname "$bin")/icons
check_tray_icon() {  # scale
  local name="at scale $1 the tray icon shows whole at the tray's size, as sharp as its file" why
  if ! wait_for 10 tray_plug_found; then
    fail "$name" "not in the tray"
    return
  fi
  # The icon is drawn again at the size the tray gives, a moment after docking.
  sharp_now() {
    /usr/bin/import -window root "$work/tray$1.png"
    why=$(tray_icon_sharp "$work/tray$1.png" "$icons" "tray$1")
  }
  if wait_for 1 sharp_now "$1"; then pass "$name"; else fail "$name" "$why"; fi
}
check_tray_icon 1

# --- the hint after the menu was dismissed ------------------------------------
tooltip_up() { [[ -n $(windows_of_type TOOLTIP) ]]; }
centre
xdotool mousemove "$cx" "$cy" click 3
if wait_for 5 menus_open 1; then
  sleep 0.2
  xdotool key Escape
  wait_for 5 menus_open 0
  # Off the clock and back within half a second.
  xdotool mousemove 5 400
  sleep 0.3
  xdotool mousemove "$cx" $((cy + 40))
  if wait_for 5 tooltip_up; then
    pass "the hint shows after Escape closed the menu"
    # Its time would go stale: it goes after a few seconds, as on Windows.
    tooltip_gone() { ! tooltip_up; }
    if wait_for 8 tooltip_gone; then pass "the hint goes after a few seconds"; else
      fail "the hint goes after a few seconds" "still shown"
    fi
  else
    fail "the hint shows after Escape closed the menu" "no hint window"
  fi
else
  fail "the hint shows after Escape closed the menu" "no menu"
fi
xdotool mousemove 5 400

# --- the browser the Info link starts gets none of our toolkit switches ------
# A stand-in browser, the user's default for https, notes its environment.
mkdir -p "$HOME/.local/share/applications" "$XDG_CONFIG_HOME"
printf '#!/bin/sh\nenv >"%s"\n' "$work/browser.env" >"$work/browser.sh"
chmod +x "$work/browser.sh"
printf '[Desktop Entry]\nType=Application\nName=Browser\nExec=%s %%u\nMimeType=x-scheme-handler/https;\n' \
  "$work/browser.sh" >"$HOME/.local/share/applications/test-browser.desktop"
printf '[Default Applications]\nx-scheme-handler/https=test-browser.desktop\n' \
  >"$XDG_CONFIG_HOME/mimeapps.list"
browser_ran() { [[ -s $work/browser.env ]]; }
centre
xdotool mousemove "$cx" "$cy" click 3
if wait_for 5 menus_open 1 && sleep 0.2 && xdotool key Up Up Return && wait_for 5 info_found; then
  sleep 0.5
  read -r ix iy _ _ < <(geometry "$info")
  # The link is the second label, 64 pixels in, below the two-line heading.
  for dy in 84 90 96; do
    browser_ran && break
    xdotool mousemove $((ix + 70)) $((iy + dy)) click 1
    wait_for 2 browser_ran
  done
  if browser_ran && ! grep -q '^GDK_BACKEND=\|^GDK_GL=' "$work/browser.env"; then
    pass "the browser the Info link starts inherits no toolkit switch of ours"
  else
    fail "the browser the Info link starts inherits no toolkit switch of ours" \
      "$(browser_ran && grep '^GDK_' "$work/browser.env" || echo "no browser started")"
  fi
else
  fail "the browser the Info link starts inherits no toolkit switch of ours" "no Info dialog"
fi

# --- one clock for each display -----------------------------------------------
first_pid=$clock_pid
if start_xvfb "${screen_w}x${screen_h}"; then
  if start_clock other-display; then
    pass "a clock on a second display starts while the first runs"
    end_clock
  else
    fail "a clock on a second display starts while the first runs" \
      "no window; stderr: $(head -3 "$clock_err")"
  fi
else
  fail "a clock on a second display starts while the first runs" "no second X server"
fi
export DISPLAY=$first_display
clock_pid=$first_pid
end_clock

# --- a change of the system's time zone ---------------------------------------
# In a mount namespace of its own, the clock gets a private copy of /etc, whose
# zone link the test then replaces as a user's tool would.
zone_changed() { grep -q '^velmorant: zone changed' "$clock_err"; }
if [[ $(id -u) == 0 ]] && command -v unshare >/dev/null &&
  [[ -e /usr/share/zoneinfo/Asia/Kolkata ]] && unshare -m true 2>/dev/null; then
  mkdir -p "$work/etc"
  cp -a /etc/. "$work/etc/" 2>/dev/null
  clock_err=$work/zone.err
  env -u TZ unshare -m bash -c 'mount --bind "$1" /etc && exec "$2"' _ "$work/etc" "$bin" \
    >"$work/zone.out" 2>"$clock_err" &
  clock_pid=$!
  started+=("$clock_pid")
  if await_clock; then
    ln -sfn /usr/share/zoneinfo/Asia/Kolkata "$work/etc/localtime.new"
    # unshare and bash exec the clock: its process is the namespace's.
    nsenter -t "$clock_pid" -m mv -T /etc/localtime.new /etc/localtime
    if wait_for 3 zone_changed; then pass "a new time zone redraws the clock at once"; else
      fail "a new time zone redraws the clock at once" "$(cat "$clock_err" | head -3)"
    fi
  else
    fail "a new time zone redraws the clock at once" "no window"
  fi
  end_clock
else
  echo "# no mount namespace here: the zone watch is covered by its unit test"
fi

# --- double scale ---------------------------------------------------------------
# Settings up to the second hand, which is off, so that the dial is the same
# for the whole minute the test reads.
write_settings() {
  local pair
  {
    printf 'Windows Registry Editor Version 5.00\r\n\r\n'
    printf '[HKEY_CURRENT_USER\\Software\\Brontavellicor\\Velmorant]\r\n'
    printf '"Version"="2"\r\n'
    # In hex: at 880, 0, side 400, BLB 10.
    for pair in Language=2 OnTop=0 Hide=0 AutoRun=0 Fx=370 Fy=0 Fw=190 Fh=190 \
      HandsColor=f0fbff FrameColor=f0caa6 SpotsColor=c0dcc0 DotsColor=f0caa6 PinColor=f0fbff \
      SecColor=007fff BKColor=804000 BLB=a BLT=0 Frame=1 Spots=1 Dots=1 Sec=0; do
      printf '"%s"=dword:%08x\r\n' "${pair%=*}" "$((16#${pair#*=}))"
    done
  } >"$reg"
}
write_settings
clock_err=$work/scale.err
# libfaketime, preloaded without its wrapper, which would fork; it comes after
# AddressSanitizer's runtime in an ASan build.
GDK_SCALE=2 ASAN_OPTIONS=${ASAN_OPTIONS:-}:verify_asan_link_order=0 \
  LD_PRELOAD=$faketime_lib FAKETIME="@2024-06-04 10:15:00" \
  "$bin" >"$work/scale.out" 2>"$clock_err" &
clock_pid=$!
started+=("$clock_pid")
if await_clock; then
  expect_geometry "at double scale the clock keeps its 400 device pixels" "$clock_win" \
    "880 0 400 400"
  sleep 1
  /usr/bin/import -window root "$work/scale2.png"
  /usr/bin/convert "$work/scale2.png" -crop 400x400+880+0 +repage "$work/scale2-clock.png"
  "$tool" render --side 400 --at 2024-06-04T10:15:00 --renderer gdiplus --set Sec=0 \
    --set BLB=10 --out "$work/expected.png"
  # Without a compositor the screen shows the premultiplied colours.
  /usr/bin/convert "$work/expected.png" -background black -flatten "$work/expected-flat.png"
  /usr/bin/convert "$work/expected-flat.png" -filter box -resize 200x200 -resize 400x400 \
    "$work/stretched.png"
  differing() { /usr/bin/compare -metric AE -fuzz 10% "$1" "$2" null: 2>&1 | cut -d' ' -f1; }
  # Without a compositor the rim's antialiased pixels are cut from the
  # window's outline: only what lies within the rim is compared.
  within_rim() {
    /usr/bin/convert "$1" \( -size 400x400 xc:black -fill white -draw 'circle 200,200 200,4' \) \
      -compose multiply -composite "${1%.png}-within.png"
  }
  for image in scale2-clock expected-flat stretched; do within_rim "$work/$image.png"; done
  sharp=$(differing "$work/scale2-clock-within.png" "$work/expected-flat-within.png")
  blurred=$(differing "$work/stretched-within.png" "$work/expected-flat-within.png")
  # A stretched dial differs in thousands.
  if ((sharp < 100 && blurred > 10 * sharp)); then
    pass "at double scale the dial is drawn at the device's pixels"
  else
    fail "at double scale the dial is drawn at the device's pixels" \
      "$sharp pixels differ from the render ($blurred for a stretched one)"
  fi
  # The tray is not scaled: the icon fits its 24 device pixels.
  check_tray_icon 2
  # The menu opens at the click, which GTK reports in logical pixels.
  xdotool mousemove 940 60 click 3
  if wait_for 5 menus_open 1; then
    read -r mx my _ < <(geometry "$(windows_of_type POPUP_MENU | head -1)")
    if ((mx >= 936 && mx <= 944 && my >= 56 && my <= 64)); then
      pass "at double scale the menu opens at the click"
    else
      fail "at double scale the menu opens at the click" "at $mx,$my for a click at 940,60"
    fi
    # Info, the item above Exit, opens the Info dialog: its icon is drawn at
    # the device's pixels, as sharp as the 64-pixel icon file.
    xdotool key Up Up Return
    if wait_for 10 info_found; then
      sleep 0.5
      read -r ix iy _ < <(geometry "$info")
      /usr/bin/import -window root "$work/info2.png"
      /usr/bin/convert "$work/info2.png" -crop "64x64+$((ix + 32))+$((iy + 32))" +repage "$work/info2-icon.png"
      dialog_bg=$(pixel "$work/info2.png" $((ix + 4)) $((iy + 4)))
      /usr/bin/convert "$(dirname "$bin")/icons/velmorant-64.png" -background "$dialog_bg" -flatten \
        "$work/icon64.png"
      icon_off=$(differing "$work/info2-icon.png" "$work/icon64.png")
      if ((icon_off < 200)); then pass "at double scale the Info dialog's icons are drawn at the device's pixels"; else
        fail "at double scale the Info dialog's icons are drawn at the device's pixels" \
          "$icon_off of 4096 pixels differ from the icon file"
      fi
      xdotool key Escape
    else
      fail "at double scale the Info dialog's icons are drawn at the device's pixels" "no dialog"
    fi
  else
    fail "at double scale the menu opens at the click" "no menu"
  fi
else
  fail "at double scale the clock keeps its 400 device pixels" \
    "no window; $(running "$clock_pid" && echo running || echo ended); stderr: $(head -3 "$clock_err")"
fi

# --- the outline follows the Face dialog ------------------------------------------
# With the back face fully clear and no compositor, the window's outline is
# the ring, the dots and the hands: Dots, Spots and Frame unticked in the Face
# dialog, lying over the clock, take the ring out of it at once, or it stays
# as black marks.
kill -TERM "$clock_pid"
wait_exit "$clock_pid" 10
write_settings
# The clock where the dialog, centred, overlaps it.
sed -i 's/"BLB"=dword:0000000a/"BLB"=dword:00000020/; s/"Fx"=dword:00000172/"Fx"=dword:000000fa/' "$reg"
start_clock outline
outline() { xwininfo -shape -id "$clock_win" | sed -n 's/.*Window shape extents: *//p'; }
face_up() { face=$(find_window "Velmorant Face Colours" "$clock_pid"); }
if open_menu && xdotool key Down Return && wait_for 10 face_up; then
  read -r fx fy _ < <(geometry "$face")
  outline_before=$(outline)
  outline_changed() { [[ -n $(outline) && $(outline) != "$outline_before" ]]; }
  for y in 200 144 88; do  # Dots, Spots, Frame
    xdotool mousemove $((fx + 24)) $((fy + y)) click 1
    sleep 0.3
  done
  if wait_for 3 outline_changed; then pass "unticking Dots, Spots and Frame takes the ring out of the window's outline"; else
    fail "unticking Dots, Spots and Frame takes the ring out of the window's outline" "still $(outline)"
  fi
else
  fail "unticking Dots, Spots and Frame takes the ring out of the window's outline" "no Face dialog"
fi

end_clock

# --- no dark fringe on the dial's round edge -------------------------------------
# Without a compositor the screen shows the premultiplied colours: a pixel of
# the edge's antialiasing left in the window's outline shows darker than both
# the desktop and the rim, a thin dark ring around the dial.
xsetroot -solid '#c8c8c8'
for scale in 1 2; do
  write_settings
  clock_err=$work/edge$scale.err
  GDK_SCALE=$scale "$bin" >"$work/edge$scale.out" 2>"$clock_err" &
  clock_pid=$!
  started+=("$clock_pid")
  if await_clock; then
    read -r x y w _ < <(geometry "$clock_win")
    # Judged once the dial shows (its middle is not the desktop), and again
    # until the edge is clean or the wait runs out.
    edge_clean() {
      /usr/bin/import -window root "$work/edge$scale.png"
      [[ $(pixel "$work/edge$scale.png" $((x + w / 2)) $((y + w / 2))) != "#c8c8c8" ]] || return 1
      dark=$(dark_edge "$work/edge$scale.png" "$x" "$y" "$w")
      [[ $dark == "0 "* ]]
    }
    dark="no dial drawn"
    if wait_for 1 edge_clean; then pass "at scale $scale the dial's round edge shows no dark fringe"; else
      fail "at scale $scale the dial's round edge shows no dark fringe" \
        "edge pixels darker than the desktop and the rim: $dark"
    fi
  else
    fail "at scale $scale the dial's round edge shows no dark fringe" "no window"
  fi
  end_clock
done

exit 0
