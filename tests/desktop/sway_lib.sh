# A headless sway session for the desktop tests and benches, run by a scratch
# user when the caller is root (sway will not run as root), with wayvnc for
# real pointer input and grim for screenshots. Source it after
# desktop_lib.sh, set screen_w, screen_h and bg, then:
#   sway_requirements [more tools...] || exit 77
#   sway_start NAME CLOCK   # the clock is copied to $bin, with its icons
# and use as_user, swaymsg_as, shot, pixel and pointer. sway_config_extra holds more
# lines for sway's configuration; sway_xwayland=enable starts Xwayland too.
sway_lib_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

sway_requirements() {
  local tool
  for tool in sway swaymsg grim wayvnc /usr/bin/python3 "$@"; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is missing"; return 1; }
  done
  /usr/bin/python3 -c 'import gi' 2>/dev/null || { echo "skipped: no python3-gi"; return 1; }
  if [[ $(id -u) -eq 0 ]] && ! command -v useradd >/dev/null; then
    echo "skipped: sway will not run as root and useradd is missing"
    return 1
  fi
}

session_env=()
user=
as_user() {  # pidfile, command...: runs as the session's user, the pid written first
  local pidfile=$1
  shift
  local run=(env -i PATH=/usr/local/bin:/usr/bin:/bin HOME="$HOME" XDG_CONFIG_HOME="$XDG_CONFIG_HOME"
             XDG_RUNTIME_DIR="$XDG_RUNTIME_DIR" NO_AT_BRIDGE=1 VELMORANT_TRACE=1 LANG=C.UTF-8
             "${session_env[@]}" sh -c 'echo $$ >"$0"; exec "$@"' "$pidfile" "$@")
  if [[ -n $user ]]; then runuser -u "$user" -- "${run[@]}"; else "${run[@]}"; fi
}
swaymsg_as() {
  local sock
  sock=$(ls "$XDG_RUNTIME_DIR"/sway-ipc.*.sock 2>/dev/null | head -1)
  as_user /dev/null env SWAYSOCK="$sock" swaymsg "$@"
}
shot() { as_user /dev/null grim "$shots/$1.png" && [[ -s $shots/$1.png ]]; }
pixel() {  # screenshot tag, x, y: "#rrggbb"
  /usr/bin/convert "$shots/$1.png" -format "%[hex:u.p{$2,$3}]" info: 2>/dev/null |
    sed 's/^\(......\).*/#\L\1/'
}
# Each gesture ends with the pointer parked in the bottom right corner, out of
# the screenshots (grim draws the cursor) and off the clock.
# A connection wayvnc refused, busy on a loaded machine, is tried once more:
# nothing was sent on it.
pointer() {
  local gesture=(/usr/bin/python3 "$sway_lib_dir/rfb_pointer.py" "$vnc_port" "$@" move "$screen_w" "$screen_h")
  "${gesture[@]}" 2>>"$work/pointer.err" && return 0
  sleep 0.5
  "${gesture[@]}" 2>>"$work/pointer.err"
}

sway_cleanup() {
  local status=$?
  [[ -n ${sway_pid:-} ]] && running "$sway_pid" && swaymsg_as exit >/dev/null 2>&1
  for pid in "${started[@]}"; do kill -TERM "$pid" 2>/dev/null; done
  sleep 0.3
  [[ -n $user ]] && userdel "$user" 2>/dev/null
  (exit "$status")
  cleanup
}

sway_start() {  # name of the work folder, the clock
  desktop_setup "$1"
  chmod 755 "$work"
  shots=$work/shots
  mkdir -p "$shots"
  run=$XDG_RUNTIME_DIR
  if [[ $(id -u) -eq 0 ]]; then
    user=vmwl$$
    useradd -M -d "$work/home" -s /usr/sbin/nologin "$user" || { echo "cannot add $user"; exit 1; }
    chown -R "$user:" "$work/home" "$work/run" "$shots"
  fi
  trap sway_cleanup EXIT

  # The clock and its icons where the scratch user can read them.
  mkdir -p "$work/bin"
  cp "$2" "$work/bin/velmorant"
  cp -r "$(dirname "$2")/icons" "$work/bin/icons"
  chmod -R a+rX "$work/bin"
  bin=$work/bin/velmorant

  cat >"$work/sway.conf" <<CONF
output HEADLESS-1 resolution ${screen_w}x${screen_h} position 0 0 bg $bg solid_color
xwayland ${sway_xwayland:-disable}
default_border none
${sway_config_extra:-}
CONF
  chmod a+r "$work/sway.conf"

  session_env=(WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1)
  as_user "$run/sway.pid" sway -c "$work/sway.conf" >"$work/sway.log" 2>&1 &
  wait_for 10 test -s "$run/sway.pid" && sway_pid=$(cat "$run/sway.pid") && started+=("$sway_pid")
  socket_up() { ls "$XDG_RUNTIME_DIR"/wayland-* 2>/dev/null | grep -v '\.lock$' | head -1; }
  if ! wait_for 15 socket_up >/dev/null; then
    echo "sway did not start:"; tail -5 "$work/sway.log"; exit 1
  fi
  wayland=$(basename "$(socket_up)")
  # As in a real session, its programs know sway's socket.
  ipc_up() { ls "$XDG_RUNTIME_DIR"/sway-ipc.*.sock 2>/dev/null | head -1; }
  wait_for 15 ipc_up >/dev/null || { echo "sway made no IPC socket"; exit 1; }
  session_env=(WAYLAND_DISPLAY="$wayland" SWAYSOCK="$(ipc_up)")

  vnc_port=$((20000 + $$ % 20000))
  as_user "$run/wayvnc.pid" wayvnc 127.0.0.1 "$vnc_port" >"$work/wayvnc.log" 2>&1 &
  wait_for 10 test -s "$run/wayvnc.pid" && started+=("$(cat "$run/wayvnc.pid")")
  vnc_up() { /usr/bin/python3 -c "import socket; socket.create_connection(('127.0.0.1', $vnc_port), 1)" 2>/dev/null; }
  wait_for 10 vnc_up || { echo "wayvnc did not start:"; tail -5 "$work/wayvnc.log"; exit 1; }
}
