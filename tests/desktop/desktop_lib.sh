# shellcheck shell=bash
# What the desktop end-to-end tests share: a private home and X server, the
# bookkeeping of checks and processes, finding and driving the clock's window,
# screenshots, and reading the settings file. Sourced; the script sets `bin`
# to the clock, `screen_w` and `screen_h`, and `shots` where screenshots go.

# Functions that run through wait_for and the trap look unreachable to it:
# shellcheck disable=SC2317

passed=0
failed=0
started=()  # every process the script started, the X server first
xvfb_pid=
clock_pid=
clock_win=
clock_err=

# A private home, runtime folder and settings file under a new work folder,
# and the trap that ends everything the script started.
desktop_setup() {  # name of the work folder
  work=$(mktemp -d "${TMPDIR:-/tmp}/velmorant-$1.XXXXXX")
  mkdir -p "$work/home/.config" "$work/run"
  chmod 700 "$work/run"
  export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_RUNTIME_DIR=$work/run
  # Nothing from the desktop this runs on may reach the clock.
  unset DBUS_SESSION_BUS_ADDRESS WAYLAND_DISPLAY GDK_DPI_SCALE GTK_THEME
  export NO_AT_BRIDGE=1 GDK_SCALE=1 VELMORANT_TRACE=1
  reg=$XDG_CONFIG_HOME/Brontavellicor/Velmorant.reg
  trap cleanup EXIT
  trap 'exit 130' INT TERM HUP
}

# Ends every process started here, keeps the evidence of a failure and prints
# the summary last, whatever way the script ends.
cleanup() {
  local status=$? pid
  exec 2>/dev/null  # bash would report each child ended by a signal
  # A script whose processes start others it cannot see (a session bus's
  # services) names them here.
  if declare -F more_to_end >/dev/null; then mapfile -t -O "${#started[@]}" started < <(more_to_end); fi
  # Clients go before the server, so none of them complains about a lost display.
  for ((i = ${#started[@]} - 1; i >= 0; i--)); do kill -TERM "${started[i]}" 2>/dev/null; done
  for _ in $(seq 20); do
    local alive=0
    for pid in "${started[@]}"; do running "$pid" && alive=1; done
    ((alive)) || break
    sleep 0.05
  done
  for pid in "${started[@]}"; do kill -KILL "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; done
  if ((failed > 0 || status != 0)) || [[ ${VELMORANT_DESKTOP_KEEP:-0} == 1 ]]; then
    echo "screenshots and logs kept in $work"
  else
    rm -rf "$work"
  fi
  echo "$passed passed, $failed failed"
  ((failed > 0 && status == 0)) && status=1
  exit "$status"
}

pass() { passed=$((passed + 1)); echo "ok - $1"; }
fail() { failed=$((failed + 1)); echo "not ok - $1: ${*:2}"; }

ended() { ! running "$1"; }

running() {
  local state
  [[ -n $1 && -r /proc/$1/stat ]] || return 1
  read -r _ _ state _ <"/proc/$1/stat" 2>/dev/null || return 1
  [[ $state != Z ]]
}

wait_for() {  # seconds, command...: polls until the command succeeds
  local tries=$(($1 * 20))
  shift
  until "$@"; do
    ((tries-- > 0)) || return 1
    sleep 0.05
  done
}

forget() {  # pid: a process that has been waited for, whose number may be reused
  local kept=() pid
  for pid in "${started[@]}"; do [[ $pid == "$1" ]] || kept+=("$pid"); done
  started=("${kept[@]}")
}

# Its stderr is closed: bash reports there each child that a signal ended.
exit_code=
wait_exit() {  # pid, seconds: sets exit_code; a process still running then is killed (code 137)
  local pid=$1
  wait_for "$2" ended "$pid" || kill -KILL "$pid"
  wait "$pid"
  exit_code=$?
  forget "$pid"
} 2>/dev/null

# -noreset: the server would otherwise reset, root colour included, whenever its
# last client leaves.
xvfb_options=()  # more options for the server, such as +extension GLX
start_xvfb() {  # WIDTHxHEIGHT: sets xvfb_pid and exports DISPLAY
  rm -f "$work/display"  # a second server must not read the first one's number
  Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp -noreset "${xvfb_options[@]}" \
    3>"$work/display" >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  started+=("$xvfb_pid")
  wait_for 20 display_known "$work/display" || return 1
  DISPLAY=:$(head -1 "$work/display")
  export DISPLAY
}
display_known() { grep -q '^[0-9][0-9]*$' "$1" 2>/dev/null; }

toplevels() {  # "id rest-of-line" for each child of the root window
  xwininfo -root -children 2>/dev/null | sed -n 's/^ *\(0x[0-9a-f]*\) \(.*\)$/\1 \2/p'
}

# Every window at any depth: a window manager puts each client in a frame of
# its own.
all_windows() {
  xwininfo -root -tree 2>/dev/null | sed -n 's/^ *\(0x[0-9a-f]*\) \(.*\)$/\1 \2/p'
}

viewable() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }

find_window() {  # exact title, pid: the process's viewable client window with that title
  local title=$1 pid=$2 id rest
  while read -r id rest; do
    [[ $rest == "\"$title\":"* ]] || continue
    [[ $(xprop -id "$id" _NET_WM_PID 2>/dev/null) == *" = $pid" ]] || continue
    if viewable "$id"; then
      echo "$id"
      return 0
    fi
  done < <(all_windows)
  return 1
}

windows_of_type() {  # _NET_WM_WINDOW_TYPE suffix: the viewable top-level windows of that type
  local id rest
  while read -r id rest; do
    [[ $(xprop -id "$id" _NET_WM_WINDOW_TYPE 2>/dev/null) == *"_NET_WM_WINDOW_TYPE_$1"* ]] ||
      continue
    viewable "$id" && echo "$id"
  done < <(toplevels)
}
menu_count() { windows_of_type POPUP_MENU | wc -l; }
menus_open() { (($(menu_count) == $1)); }

geometry() {  # window: "x y width height" on the screen
  xwininfo -id "$1" 2>/dev/null | awk '/Absolute upper-left X/ {x = $NF}
    /Absolute upper-left Y/ {y = $NF} /^ *Width:/ {w = $NF} /^ *Height:/ {h = $NF}
    END {print x, y, w, h}'
}

has_geometry() { [[ $(geometry "$1") == "$2" ]]; }

expect_geometry() {  # check name, window, "x y w h"
  if wait_for 5 has_geometry "$2" "$3"; then
    pass "$1"
  else
    # What else is up tells why a drag went astray.
    fail "$1" "geometry $(geometry "$2"), want $3; $(menu_count) menus open;" \
      "top windows: $(toplevels | head -4 | cut -c1-60 | tr '\n' '|')"
  fi
}

clock_found() { clock_win=$(find_window "Velmo Clock" "$clock_pid"); }
clock_found_or_ended() { clock_found || ended "$clock_pid"; }

# A sanitized build on a busy machine can take many seconds to show its
# window: wait while the clock runs, and give up at once when it has ended.
await_clock() {  # waits for the window of clock_pid; true when it came
  clock_win=
  wait_for 60 clock_found_or_ended && clock_found
}

start_clock() {  # tag: starts a copy and waits for its window
  clock_err=$work/$1.err
  "$bin" >"$work/$1.out" 2>"$clock_err" &
  clock_pid=$!
  started+=("$clock_pid")
  await_clock
}

# Sets cx, cy to the centre of the clock.
centre() {
  local x y w h
  read -r x y w h < <(geometry "$clock_win")
  cx=$((x + w / 2))
  cy=$((y + h / 2))
}

drag() {  # button, steps, dx, dy: presses at the clock's centre and moves in steps
  local button=$1 steps=$2 dx=$3 dy=$4 i
  centre
  xdotool mousemove "$cx" "$cy" mousedown "$button"
  for ((i = 0; i < steps; i++)); do
    sleep 0.03
    xdotool mousemove_relative -- "$dx" "$dy"
  done
  sleep 0.05
  xdotool mouseup "$button"
}

open_menu() {  # right click at the clock's centre; true when the menu came up
  centre
  xdotool mousemove "$cx" "$cy" click 3
  wait_for 5 menus_open 1 || return 1
  sleep 0.2  # the menu takes the keyboard just after it maps
}

choose_persian() {  # Language, then its first item, with the keyboard
  open_menu || return 1
  xdotool key Down Down Right
  wait_for 5 menus_open 2 || return 1
  sleep 0.2
  xdotool key Return
  wait_for 5 menus_open 0
}

menu_exit() {  # chooses Exit, the last item, with the keyboard
  open_menu || return 1
  xdotool key Up Return
}

# The settings file as UTF-8 text, whether it is stored as UTF-8 or as
# UTF-16LE behind its byte order mark.
reg_text() {
  [[ -r $reg ]] || return 1
  if [[ $(head -c 2 "$reg" | od -An -tx1 | tr -d ' \n') == fffe ]]; then
    iconv -f UTF-16 -t UTF-8 "$reg"
  else
    cat "$reg"
  fi
}
reg_value() { reg_text 2>/dev/null | sed -n "s/^\"$1\"=\\(.*\\)\r\$/\\1/p" | head -1; }
reg_int() {  # a dword value as a signed number
  local hex
  hex=$(reg_value "$1")
  hex=${hex#dword:}
  [[ $hex =~ ^[0-9a-f]{8}$ ]] || return 1
  local n=$((16#$hex))
  ((n > 0x7fffffff)) && n=$((n - 0x100000000))
  echo "$n"
}

end_clock() {  # ends the running copy with SIGTERM, which saves
  kill -TERM "$clock_pid"
  wait_exit "$clock_pid" 10
}

# The clock's viewable dialog windows, one per line.
dialogs() {
  local id rest
  while read -r id rest; do
    [[ $(xprop -id "$id" _NET_WM_PID 2>/dev/null) == *" = $clock_pid" ]] || continue
    [[ $(xprop -id "$id" _NET_WM_WINDOW_TYPE 2>/dev/null) == *_DIALOG* ]] || continue
    viewable "$id" && echo "$id"
  done < <(all_windows)
}

# The clock's viewable dialog window (the Info dialog has an empty title):
# sets info.
info_found() {
  info=$(dialogs | head -1)
  [[ -n $info ]]
}

# The renderer the clock last said it draws with (VELMORANT_TRACE); Wine's
# stderr carries carriage returns.
last_trace() { grep -a 'velmorant: renderer' "$clock_err" | tail -1 | tr -d '\r'; }
trace_is() { [[ $(last_trace) == "$1" ]]; }

# Screenshots go to $shots; a stuck server fails the check, not the run.
shot() { timeout 10 /usr/bin/import -window root "$shots/$1.png"; }
pixel() {  # file, x, y: "#rrggbb"
  /usr/bin/convert "$1" -crop "1x1+$2+$3" +repage -depth 8 txt:- |
    sed -n 's/.*\(#[0-9A-Fa-f]\{6\}\).*/\1/p' | head -1 | tr 'A-F' 'a-f'
}

# Checks that the clock's four corners (3 pixels in) show `want` and its centre
# does not. Prints the problem, if any.
corners_show() {  # screenshot, colour
  local file=$1 want=$2 x y w h px py got problems=()
  read -r x y w h < <(geometry "$clock_win")
  for px in $((x + 3)) $((x + w - 4)); do
    for py in $((y + 3)) $((y + h - 4)); do
      got=$(pixel "$file" "$px" "$py")
      [[ $got == "$want" ]] || problems+=("($px,$py) is $got")
    done
  done
  got=$(pixel "$file" $((x + w / 2)) $((y + h / 2)))
  [[ $got != "$want" ]] || problems+=("centre is $want")
  if ((${#problems[@]} > 0)); then
    echo "want $want at the corners: ${problems[*]}"
    return 1
  fi
}

# A pixel of the desktop that no window covers: the compositor paints the
# root itself, picom and xcompmgr in their own grey rather than the colour
# xsetroot gives the root window.
desktop_colour() {  # screenshot
  local x y w h
  read -r x y w h < <(geometry "$clock_win")
  if ((x > 60)); then pixel "$1" 20 300; else pixel "$1" $((screen_w - 20)) 300; fi
}

compositor_up() { toplevels | grep -q -E '"(picom|xcompmgr)":'; }
compositor_gone() { ! compositor_up; }
start_compositor() {  # sets compositor_pid
  if command -v picom >/dev/null; then
    picom --backend xrender >>"$work/compositor.log" 2>&1 &
  else
    xcompmgr >>"$work/compositor.log" 2>&1 &
  fi
  compositor_pid=$!
  started+=("$compositor_pid")
  wait_for 10 compositor_up
}

# The clock's XEmbed icon in trayer's panel: sets plug.
tray_plug_found() {
  local panel
  panel=$(toplevels | awk '/\("panel" "trayer"\)/ {print $1; exit}')
  plug=$(xwininfo -id "${panel:-0}" -tree 2>/dev/null |
    awk '/"Velmorant": \("velmorant"/ {print $1; exit}')
  [[ -n $plug ]]
}

# Compares the icon in the tray with our icon file of the tray's height,
# flattened on the panel's colour at the slot's corner. Prints how many
# pixels differ, or why it cannot tell; true when fewer than one in fifty do.
tray_icon_sharp() {  # screenshot, folder of the icon files, name for the crops
  local x y w h s bg off
  tray_plug_found || { echo "no icon in the tray"; return 1; }
  read -r x y w h < <(geometry "$plug")
  s=$((w < h ? w : h))
  [[ -r $2/velmorant-$s.png ]] || { echo "a ${w}x$h slot, and no icon file of $s pixels"; return 1; }
  bg=$(pixel "$1" "$x" "$y")
  /usr/bin/convert "$1" -crop "${s}x${s}+$((x + (w - s) / 2))+$((y + (h - s) / 2))" +repage \
    "$work/$3-tray.png"
  /usr/bin/convert "$2/velmorant-$s.png" -background "$bg" -flatten "$work/$3-file.png"
  off=$(/usr/bin/compare -metric AE -fuzz 10% "$work/$3-tray.png" "$work/$3-file.png" null: 2>&1 |
    cut -d' ' -f1)
  echo "$off of $((s * s)) pixels differ from velmorant-$s.png in a ${w}x$h slot"
  ((off * 50 < s * s))
}

# The pixels on the round edge of the dial whose window is `side` pixels
# square at (x, y) that show darker than both the desktop (its corner) and the
# dial's rim (at the top, 2 pixels in). Prints their count, then a few of them
# as x,y:brightness.
dark_edge() {  # screenshot, x, y, side
  /usr/bin/convert "$1" -crop "$4x$4+$2+$3" +repage -depth 8 txt:- |
    awk -v side="$4" -v left="$2" -v top="$3" '
      NR > 1 {
        split($1, at, /[,:]/)
        rgb = $2
        gsub(/[()]/, "", rgb)
        split(rgb, c, ",")
        lum[at[1], at[2]] = 0.299 * c[1] + 0.587 * c[2] + 0.114 * c[3]
      }
      END {
        mid = side / 2
        desktop = lum[0, 0]
        rim = lum[int(mid), 2]
        floor = (desktop < rim ? desktop : rim) - 12
        n = 0
        shown = ""
        for (y = 0; y < side; y++) {
          for (x = 0; x < side; x++) {
            d = sqrt((x + 0.5 - mid) ^ 2 + (y + 0.5 - mid) ^ 2)
            if (d < mid - 3 || d > mid + 1.5 || lum[x, y] >= floor) continue
            n++
            if (n <= 4) shown = shown sprintf(" %d,%d:%d", left + x, top + y, lum[x, y])
          }
        }
        printf "%d%s (desktop %d, rim %d)\n", n, shown, desktop, rim
      }'
}
