#!/usr/bin/env bash
# Ends the real clock as a session does, at every moment of its start, and
# saves over a settings file that the clock could not read when it started:
# a signal must never end the clock unsaved once it has read its settings,
# and a save must never put the defaults over what the user set.
#
# Usage: shutdown_test.sh path/to/velmorant
# Set VELMORANT_DESKTOP_KEEP=1 to keep the logs after a pass.

# Functions that run through wait_for and the trap look unreachable to it:
# shellcheck disable=SC2317
set -u

if [[ $# -ne 1 || ! -x $1 ]]; then
  echo "usage: $0 path/to/velmorant" >&2
  exit 2
fi
bin=$(realpath "$1")

missing=()
for program in Xvfb xdotool xwininfo xprop iconv setpriv; do
  command -v "$program" >/dev/null || missing+=("$program")
done
if ((${#missing[@]} > 0)); then
  echo "missing ${missing[*]}: skipping the shutdown tests"
  exit 77
fi

# shellcheck source-path=SCRIPTDIR source=desktop_lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/desktop_lib.sh"
desktop_setup shutdown

readonly screen_w=1024 screen_h=768
if ! start_xvfb "${screen_w}x${screen_h}"; then
  fail "X server" "Xvfb did not start: $(cat "$work/xvfb.log")"
  exit 1
fi

# Polls often: the point is to send the signal the moment the window is there.
window_up() { xdotool search --onlyvisible --name '^Velmo Clock$' >/dev/null 2>&1; }

launch() {  # tag, command...: starts the clock (through the command) in the background
  clock_err=$work/$1.err
  shift
  "$@" "$bin" >/dev/null 2>"$clock_err" &
  clock_pid=$!
  started+=("$clock_pid")
}

# --- a signal the moment the window shows ---------------------------------------
unsaved=()
for round in $(seq 10); do
  rm -f "$reg"
  launch "shown-$round" env
  until window_up || ended "$clock_pid"; do sleep 0.01; done
  kill -TERM "$clock_pid"
  wait_exit "$clock_pid" 30
  if [[ $exit_code != 0 || $(reg_value Version) != '"2"' ]]; then
    unsaved+=("round $round: exit $exit_code, $(head -2 "$clock_err" | tr '\n' ' ')")
  fi
done
if ((${#unsaved[@]} == 0)); then
  pass "SIGTERM the moment the window shows saves and exits cleanly, 10 of 10"
else
  fail "SIGTERM the moment the window shows saves and exits cleanly" "${unsaved[*]}"
fi

# --- a signal at any moment before -------------------------------------------------
# Until the program's own code runs (the dynamic loader maps GTK first) the
# signal's default ends it, with nothing read and nothing to lose. From then
# on, it must end cleanly, and once the clock has begun (its trace line) it
# must save.
unclean=()
for delay in 0 0.02 0.05 0.1 0.2 0.3 0.5 0.8; do
  rm -f "$reg"
  launch "early-$delay" env
  sleep "$delay"
  kill -TERM "$clock_pid"
  wait_exit "$clock_pid" 30
  begun=0
  grep -q '^velmorant: renderer' "$clock_err" && begun=1
  if [[ $exit_code == 0 ]]; then
    ((begun)) && [[ $(reg_value Version) != '"2"' ]] && unclean+=("after ${delay}s: not saved")
  elif [[ $exit_code != 143 ]] || ((begun)) || [[ -s $clock_err ]]; then
    unclean+=("after ${delay}s: exit $exit_code, $(head -2 "$clock_err" | tr '\n' ' ')")
  fi
done
if ((${#unclean[@]} == 0)); then
  pass "SIGTERM at any moment of start-up ends the clock cleanly, and saves once it has begun"
else
  fail "SIGTERM at any moment of start-up ends the clock cleanly, and saves once it has begun" \
    "${unclean[*]}"
fi

# --- settings the clock could not read when it started --------------------------------
# Persian, a green back face, top left, as the user set them.
write_users_settings() {
  mkdir -p "$(dirname "$reg")"
  {
    printf 'Windows Registry Editor Version 5.00\r\n\r\n'
    printf '; kept by hand\r\n'
    printf '[HKEY_CURRENT_USER\\Software\\Brontavellicor\\Velmorant]\r\n"Version"="2"\r\n'
    printf '"Language"=dword:00000000\r\n"OnTop"=dword:00000000\r\n"Hide"=dword:00000000\r\n'
    printf '"AutoRun"=dword:00000000\r\n"Fx"=dword:00000000\r\n"Fy"=dword:00000000\r\n'
    printf '"Fw"=dword:00000120\r\n"Fh"=dword:00000120\r\n"HandsColor"=dword:00f0fbff\r\n'
    printf '"FrameColor"=dword:00f0caa6\r\n"SpotsColor"=dword:00c0dcc0\r\n'
    printf '"DotsColor"=dword:00f0caa6\r\n"PinColor"=dword:00f0fbff\r\n'
    printf '"SecColor"=dword:00007fff\r\n"BKColor"=dword:00004000\r\n'
  } >"$reg"
}
users_kept() { [[ $(reg_int Language) == 0 && $(reg_int BKColor) == 16384 ]] && reg_text | grep -q '^; kept by hand'; }

# Unreadable at start (root reads anything: the clock runs without the
# capabilities that override permissions), readable again before it exits.
write_users_settings
chmod 000 "$reg"
launch unreadable setpriv --bounding-set=-dac_override,-dac_read_search
if await_clock; then
  chmod 600 "$reg"
  end_clock
  if [[ $exit_code == 0 ]] && users_kept && grep -q 'could not be read when the clock started' "$clock_err"; then
    pass "a settings file unreadable at start keeps the user's values at exit, and says so"
  else
    fail "a settings file unreadable at start keeps the user's values at exit, and says so" \
      "exit $exit_code; Language $(reg_int Language), BKColor $(reg_int BKColor); stderr: $(head -3 "$clock_err")"
  fi
else
  fail "a settings file unreadable at start keeps the user's values at exit, and says so" "no window"
fi

# Missing at start, there before exit (a home folder synced late).
rm -f "$reg"
launch missing env
if await_clock; then
  write_users_settings
  end_clock
  if [[ $exit_code == 0 ]] && users_kept; then
    pass "a settings file that appears while the clock runs is not overwritten with defaults"
  else
    fail "a settings file that appears while the clock runs is not overwritten with defaults" \
      "exit $exit_code; Language $(reg_int Language); stderr: $(head -3 "$clock_err")"
  fi
else
  fail "a settings file that appears while the clock runs is not overwritten with defaults" "no window"
fi

# --- one value the clock cannot read ----------------------------------------------------
# "OnTop" as text, as an old tool writes it: the run goes on with defaults
# from there, but what the user set after it stays, and a drag is kept.
write_users_settings
sed -i 's/^"OnTop"=dword:00000000/"OnTop"="1"/' "$reg"
launch bad-value env
if await_clock; then
  # From the default place, top right: the stored one is past the bad value.
  drag 1 2 -10 0
  end_clock
  if [[ $exit_code == 0 ]] && users_kept &&
    [[ $(reg_int Fx) == $((screen_w - screen_h / 2 - 20)) && $(reg_int OnTop) == 0 ]]; then
    pass "a value that cannot be read loses none after it at exit, and a drag is saved"
  else
    fail "a value that cannot be read loses none after it at exit, and a drag is saved" \
      "exit $exit_code; BKColor $(reg_int BKColor), Fx $(reg_int Fx), OnTop $(reg_value OnTop)"
  fi
else
  fail "a value that cannot be read loses none after it at exit, and a drag is saved" "no window"
fi

# --- a kill after a change ---------------------------------------------------------------
# A change is saved a moment after it is made: SIGKILL then loses nothing.
write_users_settings
launch killed env
dragged_saved() { [[ $(reg_int Fx) == 30 ]]; }
if await_clock; then
  drag 1 3 10 0
  if wait_for 5 dragged_saved; then
    kill -KILL "$clock_pid"
    wait_exit "$clock_pid" 10
    pass "a drag is saved within seconds, before any exit"
  else
    fail "a drag is saved within seconds, before any exit" "Fx $(reg_int Fx)"
  fi
else
  fail "a drag is saved within seconds, before any exit" "no window"
fi

exit 0
