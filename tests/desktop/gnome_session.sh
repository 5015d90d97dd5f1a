# shellcheck shell=bash
# GNOME Shell 43 sessions for the desktop tests, headless and without a GPU,
# as Debian ships them: on Wayland, where the clock is an X11 client of
# Xwayland (mutter has no layer shell), or on X11 over Xvfb; both with the
# AppIndicator extension on. Source it after desktop_lib.sh and desktop_setup,
# as root, then:
#   gnome_requirements || exit 77      # prints why not
#   gnome_start_wayland                # or gnome_start_x11: true once ready
#   gnome_spawn CMD... >OUT 2>ERR      # in the session, in the background; its pid in gnome_spawned
#   gnome_run CMD...                   # in the session, waited for
#   gnome_eval JS                      # org.gnome.Shell.Eval: prints the result as JSON
#   gnome_call DEST PATH IFACE.METHOD type:ARG...   # dbus-send on the session bus
#   gnome_screenshot FILE              # the screen as the shell composes it
#   gnome_pointer move X Y | press [BUTTON] | release [BUTTON] | click [BUTTON]
#   gnome_stop                         # the EXIT trap (gnome_cleanup) does it too
# The session runs as the user $gnome_user, with this script's HOME,
# XDG_CONFIG_HOME and XDG_RUNTIME_DIR: chown to it what the test puts there
# once the session runs. The session has a /tmp of its own, so what it reads
# must be under $work or outside /tmp; $gnome_scratch is a folder it may
# write. xdotool (XTEST) reaches X11 clients in both sessions; on Wayland,
# Xwayland's root window has no image: `import` one window, or use
# gnome_screenshot. gnome_bg sets the desktop's colour.

# Functions that run through wait_for and the trap look unreachable to it,
# and desktop_setup sets work:
# shellcheck disable=SC2317,SC2154

gnome_screen=1280x1024
gnome_bg=${gnome_bg:-#204060}
gnome_appindicator=ubuntu-appindicators@ubuntu.com
gnome_unsafe=velmorant-unsafe-mode@tests
gnome_user=
gnome_pid=
gnome_netns=
gnome_kind=
gnome_dir=
gnome_scratch=
gnome_cmd=()
gnome_spawned=
gnome_spawns=()

gnome_requirements() {
  local tool
  if [[ $(id -u) -ne 0 ]]; then
    echo "the GNOME sessions need root (a scratch user, mount and network namespaces)"
    return 1
  fi
  for tool in gnome-shell Xwayland Xvfb dbus-daemon dbus-send gsettings unshare nsenter setpriv \
    useradd userdel xdotool xwininfo xprop /usr/bin/python3 /usr/bin/convert /usr/bin/import; do
    command -v "$tool" >/dev/null || { echo "$tool is missing"; return 1; }
  done
  [[ -r /usr/share/gnome-shell/extensions/$gnome_appindicator/metadata.json ]] ||
    { echo "gnome-shell-extension-appindicator is missing"; return 1; }
  [[ $(gnome-shell --version 2>/dev/null) == "GNOME Shell 43."* ]] ||
    { echo "not GNOME Shell 43: $(gnome-shell --version 2>&1)"; return 1; }
  unshare --mount --net true 2>/dev/null ||
    { echo "no mount and network namespaces here (a container without CAP_SYS_ADMIN?)"; return 1; }
}

gnome_start_wayland() { gnome_start wayland; }
gnome_start_x11() { gnome_start x11; }

# The shell runs as a scratch user in mount and network namespaces of its
# own: mutter takes the first free X displays for Xwayland, with no option to
# choose, and X's abstract sockets are shared by a whole network namespace.
# A /tmp of its own keeps its X sockets and locks apart; tmpfs over
# /run/systemd keeps the shell out of its logind code (which crashed with no
# system bus), and a system bus with no services answers the rest at once.
gnome_start() {  # wayland or x11
  local kind=$1 started_at=$EPOCHREALTIME
  if [[ -n $gnome_pid ]]; then
    echo "a GNOME session runs already" >&2
    return 1
  fi
  gnome_kind=$kind
  gnome_dir=$work/gnome-$kind
  gnome_scratch=$gnome_dir/user
  rm -rf "$gnome_dir"
  mkdir -p "$gnome_dir/tmp/.X11-unix" "$gnome_scratch"
  chmod 1777 "$gnome_dir/tmp" "$gnome_dir/tmp/.X11-unix"
  chmod 755 "$work" "$gnome_dir"

  gnome_user=vmgn$$
  # Another test may hold the lock on /etc/passwd for a moment.
  if ! wait_for 10 useradd -M -d "$HOME" -s /usr/sbin/nologin -U "$gnome_user" 2>>"$gnome_dir/useradd.log"; then
    echo "cannot add the user $gnome_user: $(tail -1 "$gnome_dir/useradd.log")" >&2
    gnome_user=
    return 1
  fi
  [[ $(trap -p EXIT) == *gnome_cleanup* ]] || trap gnome_cleanup EXIT

  # Eval and Screenshot answer anyone only in unsafe mode, which GNOME 43
  # has no option for.
  local ext=$HOME/.local/share/gnome-shell/extensions/$gnome_unsafe
  mkdir -p "$ext"
  printf '{"uuid": "%s", "name": "Unsafe mode", "description": "For tests", "shell-version": ["43"]}\n' \
    "$gnome_unsafe" >"$ext/metadata.json"
  printf '%s\n' 'function init() {}' \
    'function enable() { global.context.unsafe_mode = true; }' \
    'function disable() { global.context.unsafe_mode = false; }' >"$ext/extension.js"
  chown -R "$gnome_user:" "$HOME" "$XDG_RUNTIME_DIR" "$gnome_scratch"

  # A policy must allow replies too, or the first call hangs.
  cat >"$gnome_dir/system-bus.conf" <<'CONF'
<busconfig>
  <type>system</type>
  <listen>unix:path=/run/dbus/system_bus_socket</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_type="method_call"/>
    <allow send_type="signal"/>
    <allow send_requested_reply="true" send_type="method_return"/>
    <allow send_requested_reply="true" send_type="error"/>
    <allow receive_type="method_call"/>
    <allow receive_type="method_return"/>
    <allow receive_type="error"/>
    <allow receive_type="signal"/>
  </policy>
</busconfig>
CONF

  local base_env=(PATH=/usr/local/bin:/usr/bin:/bin LANG=C.UTF-8 USER="$gnome_user" LOGNAME="$gnome_user"
    HOME="$HOME" XDG_CONFIG_HOME="$XDG_CONFIG_HOME" XDG_RUNTIME_DIR="$XDG_RUNTIME_DIR"
    DBUS_SESSION_BUS_ADDRESS="unix:path=$XDG_RUNTIME_DIR/bus" XDG_SESSION_TYPE="$kind"
    XDG_CURRENT_DESKTOP=GNOME NO_AT_BRIDGE=1)
  local shell_env=("${base_env[@]}" DBUS_SYSTEM_BUS_ADDRESS=unix:path=/run/dbus/system_bus_socket
    XDG_SESSION_DESKTOP=gnome DESKTOP_SESSION=gnome GNOME_SHELL_SESSION_MODE=user LIBGL_ALWAYS_SOFTWARE=1)
  local shell=(gnome-shell --headless --wayland --virtual-monitor "$gnome_screen")
  [[ $kind == x11 ]] && shell=(gnome-shell --x11 --sm-disable)

  # shellcheck disable=SC2016 # for the bash inside the namespaces
  local as_root='
    set -e
    test_pid=$1 work=$2 dir=$3 user=$4
    shift 4
    if [[ $work == /tmp/* ]]; then  # the new /tmp would hide the work folder
      mkdir -p "$dir/tmp/${work#/tmp/}"
      mount --bind "$work" "$dir/tmp/${work#/tmp/}"
    fi
    mount --rbind "$dir/tmp" /tmp
    if [[ -d /run/systemd ]]; then mount -t tmpfs -o mode=755 tmpfs /run/systemd; fi
    mkdir -p /run/dbus
    mount -t tmpfs -o mode=755 tmpfs /run/dbus
    ip link set lo up 2>/dev/null || true
    dbus-daemon --config-file="$dir/system-bus.conf" --fork --nopidfile
    # Should the test be killed outright, its session goes with it. The
    # open folder tells a reused pid apart.
    (
      set +e
      exec 9<"/proc/$test_pid" >/dev/null 2>&1
      while [[ -e /proc/self/fd/9/stat ]]; do sleep 2; done
      ns=$(readlink /proc/self/ns/net)
      for p in $(find /proc/[0-9]*/ns/net -maxdepth 0 -lname "${ns//[/\\[}" | cut -d/ -f3); do
        [[ $p == "$BASHPID" ]] || kill -KILL "$p"
      done
      sleep 1
      userdel "$user"
    ) &
    exec setpriv --reuid="$user" --regid="$user" --init-groups -- "$@"'
  # shellcheck disable=SC2016
  local as_user='
    set -e
    kind=$1 screen=$2 bg=$3 extensions=$4
    shift 4
    dbus-daemon --session --address="$DBUS_SESSION_BUS_ADDRESS" --fork --nopidfile
    # gnome-extensions needs a running shell; gsettings does not.
    gsettings set org.gnome.shell enabled-extensions "$extensions"
    gsettings set org.gnome.shell disable-user-extensions false
    gsettings set org.gnome.shell welcome-dialog-last-shown-version 99
    gsettings set org.gnome.desktop.session idle-delay 0
    gsettings set org.gnome.desktop.screensaver lock-enabled false
    gsettings set org.gnome.desktop.notifications show-banners false
    # A plain colour: the default .webp picture does not load here.
    gsettings set org.gnome.desktop.background picture-options none
    gsettings set org.gnome.desktop.background color-shading-type solid
    gsettings set org.gnome.desktop.background primary-color "$bg"
    if [[ $kind == x11 ]]; then
      Xvfb :0 -screen 0 "${screen}x24" +extension GLX -nolisten tcp -noreset &
      for _ in $(seq 400); do [[ -S /tmp/.X11-unix/X0 ]] && break; sleep 0.05; done
      export DISPLAY=:0
    fi
    exec "$@"'

  unshare --mount --net --propagation private -- bash -c "$as_root" as-root "$$" "$work" "$gnome_dir" \
    "$gnome_user" env -i "${shell_env[@]}" bash -c "$as_user" as-user "$kind" "$gnome_screen" \
    "$gnome_bg" "['$gnome_appindicator', '$gnome_unsafe']" "${shell[@]}" >"$gnome_dir/shell.log" 2>&1 &
  # unshare, bash, setpriv, env and bash each exec the next: this is the shell.
  gnome_pid=$!
  started+=("$gnome_pid")
  # Until unshare has run, the pid is a copy of this shell, in this namespace.
  gnome_await 10 "namespaces of its own" gnome_in_own_netns || return 1
  gnome_cmd=(nsenter -t "$gnome_pid" -m -n -- setpriv --reuid="$gnome_user" --regid="$gnome_user"
    --init-groups -- env -i "${base_env[@]}" VELMORANT_TRACE=1 GDK_SCALE=1)
  gnome_await 60 "answer to Eval" gnome_evals || return 1
  if [[ $kind == wayland ]]; then
    gnome_await 60 "Xwayland" gnome_xwayland_known || return 1
    gnome_cmd+=("${gnome_xwayland[@]}")
  else
    gnome_cmd+=(DISPLAY=:0)
  fi
  gnome_await 90 "top bar without the overview, with the AppIndicator extension" gnome_settled &&
    gnome_await 30 "owner of org.kde.StatusNotifierWatcher" gnome_owned org.kde.StatusNotifierWatcher &&
    gnome_await 30 "answer from the X display" gnome_x_answers || return 1
  local tenths=$(((${EPOCHREALTIME/./} - ${started_at/./}) / 100000))
  echo "# gnome-$kind came up in $((tenths / 10)).$((tenths % 10)) s"
}

# Waits for a check while the shell runs; when it never passes, tells why
# and ends the session, its logs kept.
gnome_await() {  # seconds, what is awaited, check...
  local why="no $2"
  if wait_for "$1" gnome_ended_or "${@:3}"; then
    running "$gnome_pid" && return 0
    why="the shell ended"
  fi
  echo "GNOME on $gnome_kind: $why; state: $(gnome_eval "$gnome_state_js" 2>/dev/null)" >&2
  echo "the shell's log, $gnome_dir/shell.log, ends:" >&2
  grep -v -e 'Gjs-CRITICAL' -e '^$' "$gnome_dir/shell.log" | tail -15 >&2
  gnome_stop
  return 1
}
gnome_ended_or() { ended "$gnome_pid" || "$@"; }

gnome_in_own_netns() {
  gnome_netns=$(readlink "/proc/$gnome_pid/ns/net" 2>/dev/null)
  [[ -n $gnome_netns && $gnome_netns != "$(readlink /proc/$$/ns/net)" ]] || { gnome_netns=; return 1; }
}

gnome_run() {
  if ((${#gnome_cmd[@]} == 0)); then
    echo "gnome_run: no GNOME session" >&2
    return 1
  fi
  "${gnome_cmd[@]}" "$@"
}

# nsenter, setpriv and env each exec the next, so the pid is the command's.
gnome_spawn() {
  ((${#gnome_cmd[@]} > 0)) || { echo "gnome_spawn: no GNOME session" >&2; return 1; }
  "${gnome_cmd[@]}" "$@" &
  gnome_spawned=$!
  started+=("$gnome_spawned")
  gnome_spawns+=("$gnome_spawned")
}

# dbus-send, not gdbus: gdbus reads its arguments as GVariant text first,
# and JS such as [1, 2] is valid GVariant text.
gnome_call() {  # destination, object path, interface.method, typed arguments...: the reply, one value a line
  gnome_run dbus-send --session --print-reply=literal --reply-timeout=10000 --dest="$1" "${@:2}" 2>/dev/null
}

gnome_eval() {  # JS: prints what it evaluates to as JSON; false when it threw
  local out
  out=$(gnome_call org.gnome.Shell /org/gnome/Shell org.gnome.Shell.Eval "string:$1") || return 1
  [[ ${out%%$'\n'*} == *"boolean true" ]] || return 1
  out=${out#*$'\n'}
  printf '%s\n' "${out#   }"
}
gnome_evals() { [[ $(gnome_eval 1) == 1 ]]; }

gnome_x_answers() { gnome_run xwininfo -root >/dev/null 2>&1; }

gnome_owned() {  # bus name: true when something owns it on the session bus
  [[ $(gnome_call org.freedesktop.DBus /org/freedesktop/DBus org.freedesktop.DBus.NameHasOwner \
    "string:$1") == *"boolean true"* ]]
}

# Mutter puts Xwayland's display and cookie in its own environment once
# Xwayland runs.
gnome_xwayland=()
gnome_xwayland_known() {
  local found display auth wayland
  found=$(gnome_eval '["DISPLAY", "XAUTHORITY", "WAYLAND_DISPLAY"]
    .map(name => imports.gi.GLib.getenv(name)).join(" ")') || return 1
  read -r display auth wayland <<<"${found//\"/}"
  [[ $display == :* && -n $auth && -n $wayland ]] || return 1
  gnome_xwayland=(DISPLAY="$display" XAUTHORITY="$auth" WAYLAND_DISPLAY="$wayland")
}

# The shell shows the overview once its start-up animation is over; hidden,
# the top bar shows over the desktop.
gnome_state_js='(() => {
  const Main = imports.ui.main;
  const ext = Main.extensionManager.lookup("'$gnome_appindicator'");
  return {
    startingUp: Main.layoutManager._startingUp,
    panel: Main.panel.visible && Main.layoutManager.panelBox.visible,
    overview: Main.overview.visible,
    appindicator: ext ? ext.state : null,
  };
})()'
gnome_settled() {
  [[ $(gnome_eval '(() => {
    const Main = imports.ui.main;
    if (!Main.layoutManager._startingUp && Main.overview.visible && !Main.overview.animationInProgress)
      Main.overview.hide();
    const ext = Main.extensionManager.lookup("'$gnome_appindicator'");
    return !Main.layoutManager._startingUp && Main.panel.visible &&
      Main.layoutManager.panelBox.visible && !Main.overview.visible &&
      !Main.overview.animationInProgress && ext?.state === 1;  // ExtensionState.ENABLED
  })()') == true ]]
}

gnome_screenshot() {  # file: a PNG of the whole screen
  local tmp=$gnome_scratch/screenshot.png
  rm -f "$tmp"
  gnome_call org.gnome.Shell.Screenshot /org/gnome/Shell/Screenshot \
    org.gnome.Shell.Screenshot.Screenshot boolean:false boolean:false "string:$tmp" >/dev/null &&
    [[ -s $tmp ]] && mv "$tmp" "$1"
}

# Pointer input as the shell's own seat sees it (on Wayland, the way a real
# mouse reaches Xwayland), from one virtual device kept in the shell, so that
# a press and its release come from the same device.
gnome_pointer() {  # move X Y | press [BUTTON] | release [BUTTON] | click [BUTTON]
  local call
  case $1 in
    move) call="p.notify_absolute_motion(t(), $2, $3)" ;;
    press) call="p.notify_button(t(), ${2:-1}, Clutter.ButtonState.PRESSED)" ;;
    release) call="p.notify_button(t(), ${2:-1}, Clutter.ButtonState.RELEASED)" ;;
    click) call="p.notify_button(t(), ${2:-1}, Clutter.ButtonState.PRESSED);
      p.notify_button(t(), ${2:-1}, Clutter.ButtonState.RELEASED)" ;;
    *) echo "gnome_pointer: move X Y, press, release or click" >&2; return 2 ;;
  esac
  gnome_eval "(() => {
    const Clutter = imports.gi.Clutter;
    const t = () => imports.gi.GLib.get_monotonic_time();
    if (!globalThis.velmorantPointer)
      globalThis.velmorantPointer = Clutter.get_default_backend().get_default_seat()
        .create_virtual_device(Clutter.InputDeviceType.POINTER_DEVICE);
    const p = globalThis.velmorantPointer;
    $call;
    return true;
  })()" >/dev/null
}

# Every process in the session's network namespace: the shell, Xwayland or
# Xvfb, both buses, what they started and what gnome_run and gnome_spawn did.
gnome_processes() {
  # Never this namespace: that would be every process on the machine.
  [[ -n $gnome_netns && $gnome_netns != "$(readlink /proc/$$/ns/net)" ]] || return 0
  find /proc/[0-9]*/ns/net -maxdepth 0 -lname "${gnome_netns//[/\\[}" 2>/dev/null | cut -d/ -f3
}
gnome_gone() { [[ -z $(gnome_processes) ]]; }

gnome_stop() {
  local pid
  if [[ -n $gnome_pid ]]; then
    kill -TERM "$gnome_pid" 2>/dev/null
    wait_for 5 ended "$gnome_pid" || kill -KILL "$gnome_pid" 2>/dev/null
    wait "$gnome_pid" 2>/dev/null  # a zombie still counts as in the namespace
    # shellcheck disable=SC2046 # pids
    kill -TERM $(gnome_processes) 2>/dev/null
    # shellcheck disable=SC2046
    wait_for 5 gnome_gone || kill -KILL $(gnome_processes) 2>/dev/null
    wait_for 5 gnome_gone
    for pid in "$gnome_pid" "${gnome_spawns[@]}"; do
      wait "$pid" 2>/dev/null
      forget "$pid"
    done
  fi
  if [[ -n $gnome_user ]]; then
    # Another test may hold the lock on /etc/passwd for a moment.
    wait_for 10 userdel "$gnome_user" 2>/dev/null || echo "cannot remove the user $gnome_user" >&2
  fi
  gnome_user='' gnome_pid='' gnome_netns='' gnome_cmd=() gnome_spawns=() gnome_xwayland=()
}

gnome_cleanup() {
  local status=$?
  gnome_stop
  (exit "$status")
  cleanup
}
