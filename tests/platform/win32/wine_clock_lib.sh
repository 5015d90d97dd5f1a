# shellcheck shell=bash
# What the Wine process tests of Velmorant.exe share, over wine_session.sh and
# tests/desktop/desktop_lib.sh (both sourced first): the cleanup that also
# ends the Wine session, the program's windows, and its registry key.
# Sourced; the script sets `exe` and `work`.

# Functions that run through wait_for and the trap look unreachable to it,
# and exe and work come from the script:
# shellcheck disable=SC2317,SC2154

readonly settings_key='HKCU\Software\Brontavellicor\Velmorant'

# desktop_lib.sh's cleanup, once the Wine session has ended.
wine_cleanup() {
  local status=$?
  exec 2>/dev/null
  wine_session_stop
  (exit "$status")
  cleanup
}

# The program's viewable top-level windows with this exact title; without a
# window manager they are the root's own children.
program_windows() {  # title
  local id rest
  while read -r id rest; do
    [[ $rest == "\"$1\": (\"velmorant.exe\""* ]] || continue
    viewable "$id" && echo "$id"
  done < <(toplevels)
}
window_count() { program_windows "$1" | wc -l; }
window_count_is() { (($(window_count "$1") == $2)); }

# The process that made a window, as Wine gives it in _NET_WM_PID.
window_pid() { xprop -id "$1" _NET_WM_PID 2>/dev/null | sed -n 's/.* = \([0-9]*\)$/\1/p'; }

start_copy() {  # tag: starts Velmorant.exe in the background; sets copy_pid
  wine "$exe" >"$work/$1.out" 2>"$work/$1.err" &
  copy_pid=$!
  started+=("$copy_pid")
}

# Each value of the settings key as "name type data", one a line, sorted;
# REG_DWORD data as a signed decimal number.
key_values() {
  local name type data
  wine reg query "$settings_key" 2>/dev/null | tr -d '\r' |
    while read -r name type data; do
      [[ $type == REG_* ]] || continue
      if [[ $type == REG_DWORD ]]; then
        data=$((data))
        ((data > 0x7fffffff)) && data=$((data - 0x100000000))
      fi
      echo "$name $type $data"
    done | sort
}
key_exists() { wine reg query "$settings_key" >/dev/null 2>&1; }

# Clicks the message box's OK button, at its bottom centre.
click_ok() {  # window
  local x y w h
  read -r x y w h < <(geometry "$1")
  xdotool mousemove $((x + w / 2)) $((y + h - 18)) click 1
}
