#!/usr/bin/env bash
# Runs the real clock against a StatusNotifierWatcher on a private session bus,
# reading and driving its StatusNotifierItem and exported menu as a host would:
# registration and registering again when the watcher comes back or drops the
# item, the icon's pixmaps, the tooltip and the menu in each language and what
# is signalled of their changes, clicks on the menu, and the move to an XEmbed
# tray and back as the watcher goes and comes.
#
# Usage: sni_tray_test.sh path/to/velmorant path/to/velmorant-tool
# Set VELMORANT_DESKTOP_KEEP=1 to keep the logs after a pass.

# Functions that run through wait_for and the trap look unreachable to it:
# shellcheck disable=SC2317
set -u

if [[ $# -ne 2 || ! -x $1 || ! -x $2 ]]; then
  echo "usage: $0 path/to/velmorant path/to/velmorant-tool" >&2
  exit 2
fi

missing=()
for program in Xvfb dbus-run-session trayer xdotool xwininfo xprop iconv; do
  command -v "$program" >/dev/null || missing+=("$program")
done
[[ -x /usr/bin/convert ]] || missing+=(imagemagick)
# The python3 first on PATH may be one without GObject introspection.
/usr/bin/python3 -c 'from gi.repository import Gio' 2>/dev/null || missing+=(python3-gi)
if ((${#missing[@]} > 0)); then
  echo "missing ${missing[*]}: skipping the StatusNotifierItem tests"
  exit 77
fi

# A session bus of the test's own, gone when the test ends.
if [[ -z ${VELMORANT_SNI_BUS:-} ]]; then
  VELMORANT_SNI_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi
bus=$DBUS_SESSION_BUS_ADDRESS
bin=$(realpath "$1")
tool=$(realpath "$2")
here=$(dirname "${BASH_SOURCE[0]}")

# shellcheck source-path=SCRIPTDIR source=desktop_lib.sh
source "$here/desktop_lib.sh"
desktop_setup sni
export DBUS_SESSION_BUS_ADDRESS=$bus

readonly screen_w=1024 screen_h=768
if ! start_xvfb "${screen_w}x${screen_h}"; then
  fail "X server" "Xvfb did not start: $(cat "$work/xvfb.log")"
  exit 1
fi

helper() { /usr/bin/python3 "$here/sni_tray_helper.py" "$@" 2>>"$work/helper.err"; }

watcher_pid=
watching() { grep -q '^watching' "$work/watcher.log"; }
start_watcher() {  # watcher options...
  : >"$work/watcher.log"
  /usr/bin/python3 "$here/sni_tray_helper.py" watcher "$@" >"$work/watcher.log" 2>&1 &
  watcher_pid=$!
  started+=("$watcher_pid")
  wait_for 10 watching
}
stop_watcher() {
  kill -TERM "$watcher_pid"
  wait_exit "$watcher_pid" 5
}
# The item registers by its path: the watcher takes the connection's own name.
owner_of() {  # bus name
  dbus-send --session --print-reply --dest=org.freedesktop.DBus / \
    org.freedesktop.DBus.GetNameOwner "string:$1" 2>/dev/null | sed -n 's/^ *string "\(.*\)"$/\1/p'
}
registered_as() {  # bus name
  local owner
  owner=$(owner_of "$1")
  [[ -n $owner ]] && grep -q "^registered $owner\$" "$work/watcher.log"
}
registered() { registered_as "$item"; }
registrations() { grep -c "^registered $(owner_of "$item")\$" "$work/watcher.log"; }
registered_times() { (($(registrations) >= $1)); }

write_settings() {  # hide: 0 or 1
  mkdir -p "$(dirname "$reg")"
  {
    printf 'Windows Registry Editor Version 5.00\r\n\r\n'
    printf '[HKEY_CURRENT_USER\\Software\\Brontavellicor\\Velmorant]\r\n'
    printf '"Version"="2"\r\n"Language"=dword:00000002\r\n"OnTop"=dword:00000000\r\n'
    printf '"Hide"=dword:%08x\r\n' "$1"
  } >"$reg"
}

# Menu ids: an item's is its place in the core's list of items plus one.
readonly id_face=1 id_persian=3 id_tajik=4 id_english=5 id_hide=7 id_info=9 id_exit=10

layout_has() { helper layout "$item" | grep -q -x -- "$1"; }
label_of() { helper layout "$item" | sed -n "s/^ *$1 type=standard label=\(.*\) enabled=.*/\1/p"; }
hide_enabled() {  # True or False, whatever the language
  layout_has "$id_hide type=standard label=[^ ]* enabled=$1 visible=True"
}
tooltip_title() { helper tooltip "$item" | head -1; }

# --- a clock saved hidden starts hidden when a host shows its item ----------
start_watcher || fail "the test watcher starts" "$(cat "$work/watcher.log")"
write_settings 1
clock_err=$work/clock.err
"$bin" >"$work/clock.out" 2>"$clock_err" &
clock_pid=$!
started+=("$clock_pid")
item=org.kde.StatusNotifierItem-$clock_pid-1
if wait_for 20 registered; then
  pass "the item registers with the watcher by its path, under its own connection"
else
  fail "the item registers with the watcher by its path, under its own connection" \
    "watcher heard: $(tr '\n' '|' <"$work/watcher.log"); clock said: $(head -3 "$clock_err")"
  exit 1
fi
sleep 1
if ! clock_found; then pass "with a host a clock saved hidden starts hidden"; else
  fail "with a host a clock saved hidden starts hidden" "window $clock_win is shown"
fi
if [[ $(grep -c '^registered' "$work/watcher.log") == 1 ]]; then
  pass "the item registers once with one watcher"
else
  fail "the item registers once with one watcher" "$(grep -c '^registered' "$work/watcher.log") times"
fi

# Show, chosen in the host's menu, brings the clock back.
helper event "$item" "$id_hide"
if await_clock && wait_for 5 layout_has "$id_hide type=standard label=Hide enabled=True visible=True"; then
  pass "Show clicked in the exported menu shows the clock, and the item says Hide"
else
  fail "Show clicked in the exported menu shows the clock, and the item says Hide" \
    "window '$clock_win'; $(helper layout "$item" | grep "^$id_hide ")"
fi

# --- the icon ------------------------------------------------------------------
icon_png=$(dirname "$bin")/icons/velmorant-48.png
want_centre=$(pixel "$icon_png" 24 24)
pixmaps_are_the_files() {  # item: its five sizes, the 48 one with the icon file's pixels
  mapfile -t pixmaps < <(helper pixmaps "$1")
  [[ ${pixmaps[0]:-} == "16x16 22x22 24x24 32x32 48x48" &&
    ${pixmaps[1]:-} == "bytes 9216 corner-alpha 0 centre-alpha 255 centre-rgb ${want_centre#\#}" ]]
}
if pixmaps_are_the_files "$item"; then
  pass "IconPixmap holds the five sizes as ARGB in network order, the icon file's pixels"
else
  fail "IconPixmap holds the five sizes as ARGB in network order, the icon file's pixels" \
    "${pixmaps[*]:-nothing}; the file's centre is $want_centre"
fi

# --- the whole menu, in English --------------------------------------------------
expected_layout="1 type=standard label=Face ... enabled=True visible=True
2 type=standard label=Language enabled=True visible=True children-display=submenu
  3 type=standard label=فارسی enabled=True visible=True toggle-type=radio toggle-state=0
  4 type=standard label=Тоҷикӣ enabled=True visible=True toggle-type=radio toggle-state=0
  5 type=standard label=English enabled=True visible=True toggle-type=radio toggle-state=1
100 type=separator visible=True
6 type=standard label=On Top enabled=True visible=True toggle-type=checkmark toggle-state=0
7 type=standard label=Hide enabled=True visible=True
8 type=standard label=Auto Run enabled=True visible=True toggle-type=checkmark toggle-state=0
101 type=separator visible=True
9 type=standard label=Info enabled=True visible=True
10 type=standard label=Exit enabled=True visible=True"
got_layout=$(helper layout "$item")
if [[ $got_layout == "$expected_layout" ]]; then
  pass "the exported menu holds the GTK menu's items, captions and marks"
else
  fail "the exported menu holds the GTK menu's items, captions and marks" \
    "$(diff <(echo "$expected_layout") <(echo "$got_layout") | tr '\n' '|')"
fi

# Hidden, the clock greys Face and On Top; the host's menu greys them too.
helper event "$item" "$id_hide"
clock_hidden() { ! viewable "$clock_win"; }
if wait_for 5 clock_hidden && wait_for 5 layout_has "$id_face type=standard label=Face ... enabled=False visible=True" &&
  layout_has "$id_hide type=standard label=Show enabled=True visible=True"; then
  pass "Hide clicked in the exported menu hides the clock, and greys what the GTK menu greys"
else
  fail "Hide clicked in the exported menu hides the clock, and greys what the GTK menu greys" \
    "$(helper layout "$item" | head -1)"
fi
# Another start of the program shows the hidden clock beside its message:
# where the tray went away unannounced, the user has no other way back.
"$bin" >"$work/second.out" 2>"$work/second.err" &
second_pid=$!
started+=("$second_pid")
if wait_for 10 viewable "$clock_win"; then pass "a second start shows the hidden clock"
else fail "a second start shows the hidden clock" "still hidden; $(head -2 "$work/second.err")"; fi
kill -TERM "$second_pid" 2>/dev/null
wait_exit "$second_pid" 5
helper event "$item" "$id_hide"
wait_for 5 clock_hidden
helper event "$item" "$id_hide"
await_clock || fail "Show clicked again shows the clock" "no window"

# --- the tooltip and the menu in each language -----------------------------------
# The title is the hint's weekday, the text the rest down to the Gregorian date.
hint_line() {  # language, line number: the tool's hint line, without padding
  "$tool" hint --lang "$1" --at "$(date +%Y-%m-%dT%H:%M:%S)" | tr -d '\r' | sed -n "$2p" |
    sed 's/^ *//; s/ *$//'
}
tooltip_is() {  # language
  local got
  got=$(helper tooltip "$item")
  [[ $(head -1 <<<"$got" | sed 's/^ *//; s/ *$//') == "$(hint_line "$1" 1)" ]] &&
    [[ $(tail -1 <<<"$got" | sed 's/^ *//; s/ *$//') == "$(hint_line "$1" 8)" ]]
}
direction_is() { [[ $(helper direction "$item") == "$1" ]]; }
# Hosts cache what they read and read again on the item's signals. GNOME's
# AppIndicator extension reads again only the structure on LayoutUpdated: it
# takes captions and marks from ItemsPropertiesUpdated, each changed item
# with what changed.
/usr/bin/python3 "$here/sni_tray_helper.py" signals "$item" >>"$work/signals.log" 2>&1 &
started+=("$!")
listening() { grep -q '^listening' "$work/signals.log"; }
signalled() { grep -q -x "$1" "$work/signals.log"; }
updated() { grep -q -F -x "updated $*" "$work/signals.log"; }
wait_for 10 listening || fail "the signal listener starts" "$(cat "$work/signals.log")"
for case in "0 $id_persian rtl" "1 $id_tajik ltr" "2 $id_english ltr"; do
  read -r language id direction <<<"$case"
  : >"$work/signals.log"
  helper event "$item" "$id"
  if wait_for 5 tooltip_is "$language" && wait_for 5 direction_is "$direction" &&
    wait_for 5 signalled NewToolTip && signalled LayoutUpdated &&
    layout_has "  $id type=standard label=[^ ]* enabled=True visible=True toggle-type=radio toggle-state=1"; then
    pass "language $language: the tooltip is the hint, the menu $direction with its item marked, both signalled"
  else
    fail "language $language: the tooltip is the hint, the menu $direction with its item marked, both signalled" \
      "tooltip $(helper tooltip "$item" | tr '\n' '|'); direction $(helper direction "$item");" \
      "signals $(tr '\n' ' ' <"$work/signals.log")"
  fi
  hide_label=$(label_of "$id_hide")
  if [[ -n $hide_label ]] && wait_for 5 updated "$id toggle-state=1" &&
    updated "$id_hide label=$hide_label"; then
    pass "language $language: ItemsPropertiesUpdated carries the new mark and the new caption, and only them"
  else
    fail "language $language: ItemsPropertiesUpdated carries the new mark and the new caption, and only them" \
      "Hide is '$hide_label'; heard $(grep -A20 '^ItemsPropertiesUpdated' "$work/signals.log" | tr '\n' '|')"
  fi
done

# --- Activate and the context menu -------------------------------------------------
# Activate is a left click on the icon: the press brings the clock's dialogs
# to the front, here the Info dialog from under the clock.
stacked_above() {  # window a, window b: a is above b
  local order
  order=$(xwininfo -root -children | sed -n 's/^ *\(0x[0-9a-f]*\) .*/\1/p')
  [[ $(grep -n -x "$1" <<<"$order" | cut -d: -f1) -lt $(grep -n -x "$2" <<<"$order" | cut -d: -f1) ]]
}
info=
helper event "$item" "$id_info"
if wait_for 10 info_found; then
  xdotool windowraise "$clock_win"
  if wait_for 5 stacked_above "$clock_win" "$info"; then
    helper call "$item" Activate
    if wait_for 5 stacked_above "$info" "$clock_win"; then
      pass "Activate brings the clock's dialog to the front, as a click on the icon does"
    else
      fail "Activate brings the clock's dialog to the front, as a click on the icon does" \
        "the dialog stays under the clock"
    fi
  else
    fail "Activate brings the clock's dialog to the front, as a click on the icon does" \
      "could not put the clock over the dialog"
  fi
else
  fail "Info clicked in the exported menu opens the Info dialog" "no dialog"
fi

helper call "$item" ContextMenu
if wait_for 5 menus_open 1; then
  pass "ContextMenu opens the clock's own menu"
  sleep 0.2
  xdotool key Escape
  wait_for 5 menus_open 0 || fail "the context menu closes with Escape" "still open"
else
  fail "ContextMenu opens the clock's own menu" "no menu"
fi

# --- the watcher goes and comes back -------------------------------------------------
# With no tray at all, Hide greys: a hidden clock could not come back.
stop_watcher
if wait_for 5 hide_enabled False; then
  pass "without a watcher or an XEmbed tray, Hide greys"
else
  fail "without a watcher or an XEmbed tray, Hide greys" "$(helper layout "$item" | grep "^$id_hide ")"
fi
start_watcher
if wait_for 10 registered && wait_for 5 hide_enabled True; then
  pass "a watcher that comes back gets the item again, and Hide works again"
else
  fail "a watcher that comes back gets the item again, and Hide works again" \
    "watcher heard: $(tr '\n' '|' <"$work/watcher.log")"
fi

# --- a watcher that drops the item ----------------------------------------------------
# GNOME's AppIndicator extension sometimes drops an item just after taking it,
# though it answered the registration; registering again brings the icon
# back. A watcher may tell of the drop by signal or only by its list.
for quietly in "" --quietly; do
  check="a watcher that drops the item once${quietly:+, telling only by its list,} gets it again, and Hide stays"
  stop_watcher
  start_watcher --drop 1 $quietly
  if wait_for 10 registered_times 2 && wait_for 5 hide_enabled True; then pass "$check"; else
    fail "$check" "registered $(registrations) times; $(helper layout "$item" | grep "^$id_hide ")"
  fi
done
# One that keeps dropping it is given up on after five tries more: Hide
# greys, as with no tray at all, until a new watcher comes.
check="a watcher that keeps dropping the item is given up on after five tries more, said on stderr,"
check+=" and Hide greys until a new watcher comes"
gave_up() { grep -q '^velmorant: the tray watcher dropped the icon 6 times' "$clock_err"; }
stop_watcher
start_watcher --drop 99
given_up=
wait_for 20 gave_up && [[ $(registrations) == 6 ]] && wait_for 5 hide_enabled False && given_up=1
why="registered $(registrations) times; $(helper layout "$item" | grep "^$id_hide ");"
why+=" clock said: $(tail -2 "$clock_err" | tr '\n' '|')"
stop_watcher
start_watcher
if [[ -n $given_up ]] && wait_for 10 registered && wait_for 5 hide_enabled True; then pass "$check"; else
  fail "$check" "$why; then the new watcher heard: $(tr '\n' '|' <"$work/watcher.log")"
fi

# With an XEmbed tray as well, the icon is in one of them at a time.
trayer >"$work/trayer.log" 2>&1 &
started+=("$!")
trayer_up() { toplevels | grep -q '("panel" "trayer")'; }
wait_for 10 trayer_up || fail "tray host runs" "trayer shows no panel"
tray_docked() {
  local panel
  panel=$(toplevels | awk '/\("panel" "trayer"\)/ {print $1; exit}')
  [[ -n $panel ]] && xwininfo -id "$panel" -tree 2>/dev/null | grep -q '"Velmorant": ("velmorant"'
}
not_docked() { ! tray_docked; }
sleep 1
if not_docked; then pass "while a host shows the item, the XEmbed tray gets no second icon"; else
  fail "while a host shows the item, the XEmbed tray gets no second icon" "docked in trayer too"
fi
stop_watcher
if wait_for 10 tray_docked && hide_enabled True; then
  pass "when the watcher goes, the icon moves to the XEmbed tray"
else
  fail "when the watcher goes, the icon moves to the XEmbed tray" "not docked"
fi
start_watcher
if wait_for 10 registered && wait_for 10 not_docked; then
  pass "when a watcher comes back, the icon leaves the XEmbed tray for it"
else
  fail "when a watcher comes back, the icon leaves the XEmbed tray for it" "still docked"
fi

# --- on every workspace, through Hide and Show ------------------------------------------
# A window manager forgets a window's desktop when the window is withdrawn:
# the clock must ask for all of them again each time it is shown.
all_desktops() { [[ $(xprop -id "$clock_win" _NET_WM_DESKTOP 2>/dev/null) == *"= 4294967295" ]]; }
if command -v openbox >/dev/null; then
  openbox --sm-disable --startup "touch '$work/openbox-ready'" >"$work/openbox.log" 2>&1 &
  started+=("$!")
  if wait_for 10 test -e "$work/openbox-ready" && wait_for 5 all_desktops; then
    helper event "$item" "$id_hide"
    wait_for 5 clock_hidden
    helper event "$item" "$id_hide"
    if await_clock && sleep 0.5 && wait_for 5 all_desktops; then
      pass "under a window manager the clock stays on every workspace through Hide and Show"
    else
      fail "under a window manager the clock stays on every workspace through Hide and Show" \
        "$(xprop -id "$clock_win" _NET_WM_DESKTOP _NET_WM_STATE 2>&1 | tr '\n' ' ')"
    fi
    # The dialogs are fixed boxes: they ask window managers, in the Motif
    # hints, for move and close only (openbox honours only the close and
    # move of those, by its own design), and openbox offers no maximise.
    helper event "$item" "$id_face"
    helper event "$item" "$id_info"
    dialogs_up() { (($(dialogs | wc -l) == 2)); }
    move_and_close_only() {
      local id
      for id in $(dialogs); do
        [[ $(xprop -id "$id" _MOTIF_WM_HINTS) == *"= 0x1, 0x24, "* &&
          $(xprop -id "$id" _NET_WM_ALLOWED_ACTIONS) != *MAXIMIZE* ]] || return 1
      done
    }
    if wait_for 10 dialogs_up && move_and_close_only; then
      pass "the Face and Info dialogs ask to be moved and closed only"
    else
      fail "the Face and Info dialogs ask to be moved and closed only" \
        "$(for id in $(dialogs); do xprop -id "$id" WM_NAME _MOTIF_WM_HINTS _NET_WM_ALLOWED_ACTIONS; done | tr '\n' ' ')"
    fi
    # "Custom...", the first entry of the Pin colour box (a named colour
    # until then), opens GTK's colour chooser, titled in the interface
    # language. It runs modal until answered: Exit below must still end the
    # clock.
    face=$(for id in $(dialogs); do [[ $(xprop -id "$id" WM_NAME) == *Face* ]] && echo "$id"; done)
    read -r fx fy _ < <(geometry "${face:-0}")
    xdotool windowactivate "${face:-0}" 2>/dev/null
    sleep 0.3
    xdotool mousemove $((fx + 236)) $((fy + 115)) click 1
    sleep 0.5
    xdotool key Home
    sleep 0.3
    xdotool key Return
    # The Info dialog has gone: it closes when it loses the focus.
    chooser_up() {
      local id
      for id in $(dialogs); do [[ $(xprop -id "$id" _NET_WM_NAME) == *'"Color"' ]] && return 0; done
      return 1
    }
    if wait_for 1 chooser_up; then
      chooser_open=1
      pass "Custom... opens the colour chooser, titled in the interface language"
    else
      fail "Custom... opens the colour chooser, titled in the interface language" \
        "$(for id in $(dialogs); do xprop -id "$id" _NET_WM_NAME; done | tr '\n' ' ')"
    fi
  else
    fail "openbox manages the clock on every workspace" \
      "$(xprop -id "$clock_win" _NET_WM_DESKTOP 2>&1) $(head -3 "$work/openbox.log")"
  fi
fi

# --- Exit from the host's menu --------------------------------------------------------
# The saved language tells that it saved on the way out.
helper event "$item" "$id_tajik"
wait_for 5 tooltip_is 1
helper event "$item" "$id_exit"
wait_exit "$clock_pid" 10
if [[ $exit_code == 0 && $(reg_int Language) == 1 ]]; then
  pass "Exit clicked in the exported menu saves and ends the clock${chooser_open:+, the colour chooser open}"
else
  fail "Exit clicked in the exported menu saves and ends the clock" \
    "exit code $exit_code, saved language '$(reg_int Language)'"
fi

# --- a copy of the program, far from its icon files ------------------------------------
# It draws the icons itself, with the renderer that made the files.
mkdir -p "$work/copy"
cp "$bin" "$work/copy/velmorant"
copy_err=$work/copy.err
"$work/copy/velmorant" >"$work/copy.out" 2>"$copy_err" &
copy_pid=$!
started+=("$copy_pid")
copy_item=org.kde.StatusNotifierItem-$copy_pid-1
copy_registered() { registered_as "$copy_item"; }
if wait_for 20 copy_registered; then
  if pixmaps_are_the_files "$copy_item"; then
    pass "a copy of the program without its icon files draws the same icons"
  else
    fail "a copy of the program without its icon files draws the same icons" \
      "${pixmaps[*]:-nothing}; the file's centre is $want_centre"
  fi
else
  fail "a copy of the program without its icon files draws the same icons" "not registered: $(head -3 "$copy_err")"
fi
kill -TERM "$copy_pid"
wait_exit "$copy_pid" 10
if [[ -z $(grep -v '^velmorant: \(renderer\|time changed\|zone changed\)' "$copy_err") ]]; then
  pass "the copy said nothing on stderr"
else
  fail "the copy said nothing on stderr" "$(head -3 "$copy_err" | tr '\n' '|')"
fi

# --- the tooltip follows the minute --------------------------------------------------
# A host shows the tooltip it last read, so the item renews it as each minute
# turns, without a hover. Started ten seconds before 10:15 (in Tajik, as
# saved above).
faketime_lib=$(find /usr/lib -name libfaketime.so.1 -print -quit 2>/dev/null)
if [[ -n $faketime_lib ]]; then
  # libfaketime comes after the sanitizer runtime in an ASan build.
  ASAN_OPTIONS=${ASAN_OPTIONS:-}:verify_asan_link_order=0 \
    LD_PRELOAD=$faketime_lib FAKETIME="@2024-06-04 10:14:50" "$bin" >"$work/minute.out" 2>"$work/minute.err" &
  minute_pid=$!
  started+=("$minute_pid")
  minute_item=org.kde.StatusNotifierItem-$minute_pid-1
  minute_registered() { registered_as "$minute_item"; }
  time_line() { "$tool" hint --lang 1 --at "2024-06-04T10:$1:00" | tr -d '\r' | sed -n 2p | sed 's/^ *//; s/ *$//'; }
  tooltip_shows() { helper tooltip "$minute_item" | grep -q -F -- "$1"; }
  if wait_for 20 minute_registered && tooltip_shows "$(time_line 14)" && wait_for 15 tooltip_shows "$(time_line 15)"; then
    pass "the tooltip shows the new minute as it turns"
  else
    fail "the tooltip shows the new minute as it turns" "$(helper tooltip "$minute_item" | tr '\n' '|')"
  fi
  kill -TERM "$minute_pid"
  wait_exit "$minute_pid" 10
fi

told() {
  grep -v '^velmorant: \(renderer\|time changed\|zone changed\|the tray watcher dropped the icon 6 times\)' "$clock_err"
}
if [[ -z $(told) ]]; then pass "the clock said nothing on stderr"; else
  fail "the clock said nothing on stderr" "$(told | head -3 | tr '\n' '|')"
fi

exit 0
