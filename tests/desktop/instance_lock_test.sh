#!/usr/bin/env bash
# One clock per user's desktop: later starts that name the display another
# way (":N.0", "unix:N") or come from another login session refuse, and so do
# they where there is no runtime folder and another user has taken the lock's
# folder under the temporary one.
#
# Usage: instance_lock_test.sh path/to/velmorant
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
for program in Xvfb xwininfo xprop; do
  command -v "$program" >/dev/null || missing+=("$program")
done
if ((${#missing[@]} > 0)); then
  echo "missing ${missing[*]}: skipping the instance lock tests"
  exit 77
fi

# shellcheck source-path=SCRIPTDIR source=desktop_lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/desktop_lib.sh"
desktop_setup instance-lock

if ! start_xvfb 800x600; then
  fail "X server" "Xvfb did not start: $(cat "$work/xvfb.log")"
  exit 1
fi
number=${DISPLAY#:}

# A copy that refuses shows its error dialog and never its clock.
refusal_shown() { find_window Velmorant "$1" >/dev/null; }
expect_refusal() {  # check name, tag, environment assignments for the later copy
  local name=$1 tag=$2 pid
  shift 2
  env "$@" "$bin" >"$work/$tag.out" 2>"$work/$tag.err" &
  pid=$!
  started+=("$pid")
  if wait_for 20 refusal_shown "$pid" && ! find_window "Velmo Clock" "$pid" >/dev/null; then
    pass "$name"
  elif find_window "Velmo Clock" "$pid" >/dev/null; then
    fail "$name" "a second clock runs; stderr: $(head -3 "$work/$tag.err")"
  else
    fail "$name" "no error dialog; stderr: $(head -3 "$work/$tag.err")"
  fi
  kill -TERM "$pid" 2>/dev/null
  wait_exit "$pid" 5
}
expect_first_runs() {  # check name
  if running "$clock_pid" && viewable "$clock_win"; then pass "$1"; else
    fail "$1" "it is gone; stderr: $(head -3 "$clock_err")"
  fi
}

# --- the display and the session, named another way ----------------------------
export XDG_SESSION_ID=c1
if start_clock first; then
  expect_refusal "a start on :$number.0 refuses while :$number runs" screen \
    DISPLAY=":$number.0"
  expect_refusal "a start on unix:$number refuses while :$number runs" unix \
    DISPLAY="unix:$number"
  expect_refusal "a start from another login session refuses" session XDG_SESSION_ID=c7
  expect_refusal "a start that knows no login session refuses" no-session -u XDG_SESSION_ID
  expect_first_runs "the first clock runs on"
  end_clock
else
  fail "the first clock starts" "no window; stderr: $(head -3 "$clock_err")"
fi

# --- no runtime folder, and the temporary one's lock folder taken --------------
unset XDG_RUNTIME_DIR
export TMPDIR=$work/tmp XDG_CACHE_HOME=$HOME/.cache
squat=$TMPDIR/velmorant-$(id -u)
mkdir -p "$TMPDIR" "$work/elsewhere"
chmod 1777 "$TMPDIR"
chmod 777 "$work/elsewhere"
if [[ $(id -u) == 0 ]]; then
  # As a user who came first would leave it: theirs, open to all.
  mkdir -m 777 "$squat"
  chown nobody "$squat"
  squatted="another user's folder"
else
  ln -s "$work/elsewhere" "$squat"
  squatted="a link"
fi
if start_clock squatted; then
  expect_refusal "with $squatted in the lock's place a second start still refuses" squatted-2
  expect_first_runs "with $squatted in the lock's place the first clock runs on"
  if compgen -G "$XDG_CACHE_HOME/velmorant/Velmorant-display-:$number@*.lock" >/dev/null &&
    [[ -z $(find "$work/elsewhere" "$squat/" -mindepth 1) ]]; then
    pass "the lock went to the user's cache folder, none into the taken one"
  else
    fail "the lock went to the user's cache folder, none into the taken one" \
      "cache and taken: $(find "$XDG_CACHE_HOME" "$work/elsewhere" "$squat/" -mindepth 1 2>&1 | head -4)"
  fi
  if grep -q 'single-instance lock' "$clock_err"; then
    fail "a clock that found a lock says nothing of it" "$(head -3 "$clock_err")"
  else
    pass "a clock that found a lock says nothing of it"
  fi
  end_clock
else
  fail "with $squatted in the lock's place the first clock starts" \
    "no window; stderr: $(head -3 "$clock_err")"
fi

# --- nowhere to keep the lock: said once, and the clock runs --------------------
printf 'a file where the cache folder belongs' >"$work/not-a-folder"
export XDG_CACHE_HOME=$work/not-a-folder
if start_clock unlocked; then
  if (($(grep -c 'running without a single-instance lock' "$clock_err") == 1)); then
    pass "a clock with nowhere to keep its lock runs and says why, once"
  else
    fail "a clock with nowhere to keep its lock runs and says why, once" \
      "stderr: $(head -3 "$clock_err")"
  fi
  end_clock
else
  fail "a clock with nowhere to keep its lock runs and says why, once" \
    "no window; stderr: $(head -3 "$clock_err")"
fi

exit 0
