# shellcheck shell=bash
# Shell functions for running Windows programs under Wine in tests; sourced.
#
# One Wine prefix per build folder, made once. A Wine session (its wineserver
# and the desktop process) belongs to one prefix and one X display, so each
# test starts its own on its own display and ends it. The session is started
# with every standard stream away from the caller's: a wineserver that
# inherits ctest's pipe keeps ctest waiting for seconds after every test.

wine_env() {  # prefix
  export WINEPREFIX=$1 WINEDEBUG=${WINEDEBUG:--all} WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64
}

# Makes the prefix when it is missing; serialised, as tests may run at once.
wine_prefix_ready() {
  mkdir -p "$(dirname "$WINEPREFIX")"
  (
    flock 9
    [[ -f $WINEPREFIX/.velmorant-ready ]] && exit 0
    rm -rf "$WINEPREFIX"
    DISPLAY='' wineboot --init </dev/null >/dev/null 2>&1 || exit 1
    # A crashing test program must fail, not wait for a click on a dialog.
    DISPLAY='' wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f \
      </dev/null >/dev/null 2>&1 || exit 1
    wineserver -w
    touch "$WINEPREFIX/.velmorant-ready"
  ) 9>"$WINEPREFIX.lock"
}

wine_session_start() {
  wineserver -k </dev/null >/dev/null 2>&1
  wineserver -w </dev/null >/dev/null 2>&1
  wineserver -p </dev/null >/dev/null 2>&1
  wine wineboot </dev/null >/dev/null 2>&1
}

wine_session_stop() {
  wineserver -k </dev/null >/dev/null 2>&1
  wineserver -w </dev/null >/dev/null 2>&1
}

# Starts a private X server of the given size; sets DISPLAY and xvfb_pid,
# which the caller ends.
# shellcheck disable=SC2034
start_xvfb() {  # WIDTHxHEIGHT, log file
  local display_file
  display_file=$(mktemp)
  Xvfb -displayfd 3 -screen 0 "${1}x24" -nolisten tcp -noreset 3>"$display_file" >"$2" 2>&1 &
  xvfb_pid=$!
  local tries=400
  until grep -q '^[0-9][0-9]*$' "$display_file"; do
    ((tries-- > 0)) || { rm -f "$display_file"; return 1; }
    sleep 0.05
  done
  DISPLAY=:$(head -1 "$display_file")
  export DISPLAY
  rm -f "$display_file"
}
