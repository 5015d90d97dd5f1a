#!/usr/bin/env bash
# Makes the Debian package from a build folder, unpacks it into a scratch root
# and runs the clock from there, as a user who installed it would: the
# program, its icons in the theme and its menu entry are where they belong.
#
# Usage: package_test.sh BUILD_FOLDER

# Functions that run through wait_for and the trap look unreachable to it:
# shellcheck disable=SC2317
set -u

if [[ $# -ne 1 || ! -f $1/CPackConfig.cmake ]]; then
  echo "usage: $0 build-folder (configured with the GTK layer)" >&2
  exit 2
fi
build=$(realpath "$1")
for program in cpack dpkg-deb dpkg-shlibdeps Xvfb xwininfo xprop; do
  if ! command -v "$program" >/dev/null; then
    echo "missing $program: skipping the package test"
    exit 77
  fi
done

# shellcheck source-path=SCRIPTDIR source=desktop_lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/desktop_lib.sh"
desktop_setup package

if (cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/package" \
  >"$work/cpack.log" 2>&1); then
  pass "cpack makes a Debian package"
else
  fail "cpack makes a Debian package" "$(tail -5 "$work/cpack.log")"
  exit 1
fi
deb=$(find "$work/package" -maxdepth 1 -name 'velmorant_*.deb' -print -quit)
root=$work/root
dpkg-deb -x "$deb" "$root"
want=(usr/bin/velmorant usr/share/applications/velmorant.desktop
  usr/share/icons/hicolor/48x48/apps/velmorant.png usr/share/icons/hicolor/256x256/apps/velmorant.png
  usr/share/icons/hicolor/48x48/apps/brontavellicor.png)
absent=()
for path in "${want[@]}"; do [[ -e $root/$path ]] || absent+=("$path"); done
depends=$(dpkg-deb -f "$deb" Depends)
if ((${#absent[@]} == 0)) && [[ $depends == *libgtk-3-0* ]]; then
  pass "the package holds the program, its icons and its menu entry, and needs GTK 3"
else
  fail "the package holds the program, its icons and its menu entry, and needs GTK 3" \
    "absent: ${absent[*]}; Depends: $depends"
fi

version=$("$root/usr/bin/velmorant" --version 2>&1)
if [[ $version == "Velmorant "[0-9]* ]]; then pass "the installed clock tells its version"; else
  fail "the installed clock tells its version" "$version"
fi

# The installed clock finds its icons through the theme.
export XDG_DATA_DIRS=$root/usr/share:/usr/share
bin=$root/usr/bin/velmorant
if ! start_xvfb 1024x768; then
  fail "X server" "Xvfb did not start"
  exit 1
fi
if start_clock installed; then
  icon=$(xprop -id "$clock_win" _NET_WM_ICON 2>/dev/null | head -c 40)
  if [[ $icon == *"_NET_WM_ICON(CARDINAL)"* ]]; then
    pass "the installed clock starts, with its icon"
  else
    fail "the installed clock starts, with its icon" "no window icon"
  fi
  kill -TERM "$clock_pid"
  wait_exit "$clock_pid" 10
else
  fail "the installed clock starts, with its icon" "no window: $(head -3 "$clock_err")"
fi
exit 0
