#!/usr/bin/env bash
# Makes the Debian package from a build folder, has lintian and appstreamcli
# judge it, unpacks it into a scratch root and runs the clock from there, as a
# user who installed it would: the program, its icons in the theme, its menu
# entry, its AppStream metadata and its manual page are where they belong.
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
for program in cpack dpkg-deb dpkg-shlibdeps dpkg-parsechangelog lintian appstreamcli man \
  Xvfb xwininfo xprop; do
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
  usr/share/icons/hicolor/48x48/apps/brontavellicor.png usr/share/man/man1/velmorant.1.gz
  usr/share/metainfo/example.brontavellicor.Velmorant.metainfo.xml)
absent=()
for path in "${want[@]}"; do [[ -e $root/$path ]] || absent+=("$path"); done
depends=$(dpkg-deb -f "$deb" Depends)
check="the package holds the program, its icons, menu entry, metadata and manual page, needs GTK 3"
if ((${#absent[@]} == 0)) && [[ $depends == *libgtk-3-0* ]]; then pass "$check"; else
  fail "$check" "absent: ${absent[*]}; Depends: $depends"
fi

# Lintian's info and pedantic notes are advice; errors and warnings are what
# Debian would refuse.
if lintian_out=$(lintian --fail-on error,warning "$deb" 2>&1); then
  pass "lintian finds no error or warning in the package"
else
  tags=$(grep -E '^[EW]: ' <<<"$lintian_out")
  fail "lintian finds no error or warning in the package" "${tags:-$lintian_out}"
fi

# Lintian does not hold the changelog against the package's version, so a
# release without its entry would pass it.
packaged=$(dpkg-deb -f "$deb" Version)
logged=$(gzip -dc "$root/usr/share/doc/velmorant/changelog.gz" 2>&1 |
  dpkg-parsechangelog -l - -S Version 2>&1)
if [[ $logged == "$packaged" ]]; then pass "the changelog's last entry is the package's version"; else
  fail "the changelog's last entry is the package's version" "package $packaged, changelog $logged"
fi

# The tree, not the file alone: the launchable must name a menu entry that
# the package installs.
if appstream_out=$(appstreamcli validate-tree --no-net --pedantic "$root" 2>&1); then
  pass "appstreamcli accepts the AppStream metadata and finds its menu entry"
else
  fail "appstreamcli accepts the AppStream metadata and finds its menu entry" "$appstream_out"
fi

# As lintian renders it; an option --help lists must be in the page too.
man_text=$(MANWIDTH=200 man --warnings -E UTF-8 -l -Tutf8 \
  "$root/usr/share/man/man1/velmorant.1.gz" 2>"$work/man.err" | sed 's/.\x08//g')
undocumented=()
for option in $("$root/usr/bin/velmorant" --help | grep -oE -- '--[a-z]+(=[a-z0-9]+)?' | sort -u); do
  grep -qF -- "$option" <<<"$man_text" || undocumented+=("$option")
done
if [[ -n $man_text && ! -s $work/man.err ]] && ((${#undocumented[@]} == 0)); then
  pass "the manual page renders without warnings and tells every option"
else
  fail "the manual page renders without warnings and tells every option" \
    "$(head -5 "$work/man.err") undocumented: ${undocumented[*]}"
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
