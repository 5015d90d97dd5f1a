#!/usr/bin/env bash
# The per-user installer under Wine. A silent install puts Velmorant.exe, its
# Start-menu shortcut and its Apps & Features entry in place, and the clock
# runs from there. A silent uninstall, with that clock running set to start
# with Windows, closes it and removes all of it and the autostart value the
# closing clock writes again, but keeps the settings; with /REMOVESETTINGS
# they go too.
#
# Usage: wine_installer_test.sh WINE_PREFIX path/to/Velmorant-VERSION-Setup.exe VERSION
# Set VELMORANT_DESKTOP_KEEP=1 to keep the logs after a pass.

# Functions that run through wait_for and the trap look unreachable to it:
# shellcheck disable=SC2317
set -u
if [[ $# -ne 3 || ! -f $2 ]]; then
  echo "usage: $0 WINE_PREFIX path/to/Velmorant-VERSION-Setup.exe VERSION" >&2
  exit 2
fi
installer=$(realpath "$2")
version=$3
for tool in wine wineserver winepath Xvfb xwininfo xprop; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed: skipping"; exit 77; }
done
here=$(dirname "$0")
# shellcheck source-path=SCRIPTDIR source=wine_session.sh
source "$here/wine_session.sh"
wine_env "$1"
# Wine would copy the Start-menu shortcut to the real home as a .desktop file.
export WINEDLLOVERRIDES="$WINEDLLOVERRIDES;winemenubuilder.exe=d"
work=$(mktemp -d "${TMPDIR:-/tmp}/velmorant-installer.XXXXXX")
# shellcheck source-path=SCRIPTDIR source=../../desktop/desktop_lib.sh
source "$here/../../desktop/desktop_lib.sh"
# shellcheck source-path=SCRIPTDIR source=wine_clock_lib.sh
source "$here/wine_clock_lib.sh"
trap wine_cleanup EXIT
trap 'exit 130' INT TERM HUP

readonly uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Velmorant'
readonly run_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'

wine_prefix_ready || { fail "Wine prefix" "could not make $WINEPREFIX"; exit 1; }
start_xvfb 1280x800 || { fail "X server" "no Xvfb"; exit 1; }
wine_session_start

# The user's folders as this prefix names them, in Windows' and in Linux's terms.
wine_folder() { wine cmd /c echo "%$1%" 2>/dev/null | tr -d '\r'; }
install_win="$(wine_folder LOCALAPPDATA)\\Programs\\Velmorant"
install_dir=$(winepath -u "$install_win" 2>/dev/null)
shortcut=$(winepath -u "$(wine_folder APPDATA)\\Microsoft\\Windows\\Start Menu\\Programs\\Velmorant.lnk" \
  2>/dev/null)
if [[ $install_dir != /* || $shortcut != /* ]]; then
  fail "Wine's user folders" "'$install_dir', '$shortcut'"
  exit 1
fi
exe=$install_dir/Velmorant.exe

# Whatever an earlier run left.
for key in "$uninstall_key" "$settings_key"; do wine reg delete "$key" /f >/dev/null 2>&1; done
wine reg delete "$run_key" /v Velmorant /f >/dev/null 2>&1
rm -rf "$install_dir" "$shortcut"

# Each value of a key as "name type data", one a line, sorted; REG_DWORD
# data in decimal.
values_of() {  # key
  local name type data
  wine reg query "$1" 2>/dev/null | tr -d '\r' |
    while read -r name type data; do
      [[ $type == REG_* ]] || continue
      [[ $type == REG_DWORD ]] && data=$((data))
      echo "$name $type $data"
    done | sort
}
has_key() { wine reg query "$1" >/dev/null 2>&1; }
run_value_set() { wine reg query "$run_key" /v Velmorant >/dev/null 2>&1; }

run_wine() {  # tag, seconds, program, arguments...: runs it and waits; sets exit_code
  local tag=$1 seconds=$2 pid
  shift 2
  wine "$@" >"$work/$tag.out" 2>&1 &
  pid=$!
  started+=("$pid")
  wait_exit "$pid" "$seconds"
}
run_setup() { run_wine "$1" 90 "$installer" "${@:2}"; }  # tag, arguments...

# The uninstaller copies itself to a temporary folder and returns at once; that
# copy removes the Apps & Features entry last.
install_dir_gone() { [[ ! -e $install_dir ]]; }
left_behind() { find "$install_dir" "$shortcut" -maxdepth 1 -printf '%f ' 2>/dev/null; }
entry_gone() { ! has_key "$uninstall_key"; }
run_uninstaller() {  # tag, arguments...: true once the uninstall has finished
  run_wine "$1" 30 "$install_dir/Uninstall.exe" "${@:2}"
  wait_for 60 install_dir_gone && wait_for 10 entry_gone
}

run_setup install /S
if [[ $exit_code == 0 ]]; then pass "the silent install ends with 0"; else
  fail "the silent install ends with 0" "exit $exit_code; $(tr '\n' '|' <"$work/install.out")"
  exit 1
fi
if [[ -f $exe ]]; then pass "Velmorant.exe is in %LOCALAPPDATA%\\Programs\\Velmorant"; else
  fail "Velmorant.exe is in %LOCALAPPDATA%\\Programs\\Velmorant" "found: $(left_behind)"
fi
if [[ -f $shortcut ]]; then pass "the user's Start menu has the shortcut"; else
  fail "the user's Start menu has the shortcut" "no $shortcut"
fi

expected=(
  "DisplayIcon REG_SZ $install_win\\Velmorant.exe"
  "DisplayName REG_SZ Velmorant"
  "DisplayVersion REG_SZ $version"
  "InstallLocation REG_SZ $install_win"
  "NoModify REG_DWORD 1"
  "NoRepair REG_DWORD 1"
  "Publisher REG_SZ Brontavellicor"
  "QuietUninstallString REG_SZ \"$install_win\\Uninstall.exe\" /S"
  "UninstallString REG_SZ \"$install_win\\Uninstall.exe\""
)
entry=$(values_of "$uninstall_key")
if [[ $(grep -v '^EstimatedSize ' <<<"$entry") == "$(printf '%s\n' "${expected[@]}" | sort)" ]]; then
  pass "the Apps & Features entry has its values"
else
  fail "the Apps & Features entry has its values" \
    "$(diff <(printf '%s\n' "${expected[@]}" | sort) <(grep -v '^EstimatedSize ' <<<"$entry") |
      tr '\n' '|')"
fi
# In KiB, and counting the uninstaller too.
size=$(sed -n 's/^EstimatedSize REG_DWORD //p' <<<"$entry")
files_kib=$(($(cat "$install_dir"/*.exe 2>/dev/null | wc -c) / 1024))
if [[ -n $size ]] && ((size >= files_kib - 2 && size <= files_kib + 8)); then
  pass "EstimatedSize is the folder's size in KiB"
else
  fail "EstimatedSize is the folder's size in KiB" "'$size', files $files_kib KiB"
fi

# A clock that starts with Windows writes the Run value again as it closes.
{
  printf 'Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Brontavellicor\\Velmorant]\r\n'
  printf '"Version"="2"\r\n"Language"=dword:00000001\r\n"OnTop"=dword:00000000\r\n'
  printf '"Hide"=dword:00000000\r\n"AutoRun"=dword:00000001\r\n'
} >"$work/settings.reg"
wine reg import "Z:$work/settings.reg" >/dev/null 2>&1
wine reg add "$run_key" /v Velmorant /d "\"$install_win\\Velmorant.exe\"" /f >/dev/null 2>&1
start_copy clock
clock_pid=$copy_pid
clock_up() { [[ -n $(program_windows "Velmo Clock") ]]; }
if wait_for 30 clock_up; then pass "the installed clock starts"; else
  fail "the installed clock starts" "no window; stderr: $(tr '\n' '|' <"$work/clock.err")"
fi

if run_uninstaller uninstall /S; then pass "the silent uninstall finishes"; else
  fail "the silent uninstall finishes" \
    "left: $(left_behind); $(tr '\n' '|' <"$work/uninstall.out")"
fi
wait_exit "$clock_pid" 10
if [[ $exit_code == 0 ]]; then pass "it closes the running clock, which ends with 0"; else
  fail "it closes the running clock, which ends with 0" "exit $exit_code"
fi
if [[ ! -e $install_dir && ! -e $shortcut ]]; then
  pass "the program's folder and its shortcut are gone"
else
  fail "the program's folder and its shortcut are gone" "left: $(left_behind)"
fi
if entry_gone; then pass "the Apps & Features entry is gone"; else
  fail "the Apps & Features entry is gone" "$(values_of "$uninstall_key" | tr '\n' '|')"
fi
if ! run_value_set; then pass "the Run value is gone"; else
  fail "the Run value is gone" "$(wine reg query "$run_key" /v Velmorant 2>&1 | tr -d '\r' |
    tr '\n' '|')"
fi
if key_exists; then pass "a silent uninstall keeps the settings"; else
  fail "a silent uninstall keeps the settings" "the key is gone"
fi

run_setup reinstall /S
if [[ $exit_code != 0 ]]; then
  fail "the second install ends with 0" "exit $exit_code"
  exit 1
fi
# An update closes the running clock to replace it, and starts it again.
start_copy updated
updated_pid=$copy_pid
if wait_for 30 clock_up; then
  run_setup update /S
  wait_exit "$updated_pid" 10
  if [[ $exit_code == 0 ]] && wait_for 30 clock_up; then
    pass "a silent update closes the running clock and starts it again"
  else
    fail "a silent update closes the running clock and starts it again" \
      "the old one ended with $exit_code; windows: $(program_windows "Velmo Clock" | tr '\n' ' ')"
  fi
else
  fail "a silent update closes the running clock and starts it again" "no clock to update"
fi

if ! key_exists; then
  fail "the settings are there for /REMOVESETTINGS" "the key is gone"
elif run_uninstaller remove-settings /S /REMOVESETTINGS && ! key_exists; then
  pass "a silent uninstall with /REMOVESETTINGS deletes the settings"
else
  fail "a silent uninstall with /REMOVESETTINGS deletes the settings" \
    "$(key_values | tr '\n' '|'); $(tr '\n' '|' <"$work/remove-settings.out")"
fi

exit 0
