# shellcheck shell=bash
# The real desktops' checks of the tray icon as the top bar shows it: the
# menu GNOME's AppIndicator extension builds follows the clock's changes, and
# the icon comes back after the extension drops it. Sourced by
# real_desktops_test.sh, whose helpers (icon_listed, dbus_in_session, the
# menu gestures...) they use.

# Functions that run through wait_for look unreachable to it, and the
# harness sets clock_pid:
# shellcheck disable=SC2317,SC2154

# The session's programs start in another folder; GNOME's session, whose
# /tmp is its own, runs a copy (see start_gnome).
tray_here=$(realpath "$(dirname "${BASH_SOURCE[0]}")")
sni_helper() { dbus_in_session /usr/bin/python3 "$tray_here/sni_tray_helper.py" "$@" 2>/dev/null; }
sni_item() { echo "org.kde.StatusNotifierItem-$clock_pid-1"; }
# The extension keys an item registered by its path with the connection's
# own name.
sni_indicator() { echo "$(item_owner)@/StatusNotifierItem"; }
# wait_for counts tries, and a try here is a round trip or two through the
# session's bus, which may take half a second: this counts the time.
wait_seconds() {  # seconds, command...: polls until the command succeeds
  local end=$((SECONDS + $1))
  until "${@:2}"; do
    ((SECONDS < end)) || return 1
    sleep 0.05
  done
}

# Menu ids: an item's place in the clock's list of items plus one.
readonly tray_id_english=5 tray_id_on_top=6 tray_id_hide=7

# --- GNOME's AppIndicator extension -----------------------------------------------

# The menu as the extension built it in the top bar, a line an item, nested
# items indented: "label mark" (mark: none, dot or check), then " greyed"
# when it cannot be chosen; "--" for a separator.
gnome_tray_menu() {
  gnome_eval '(() => {
    const Main = imports.ui.main, PopupMenu = imports.ui.popupMenu;
    const icon = Main.panel.statusArea["appindicator-'"$(sni_indicator)"'"];
    if (!icon) return "";
    const marks = {[PopupMenu.Ornament.DOT]: "dot", [PopupMenu.Ornament.CHECK]: "check"};
    const lines = [];
    const walk = (menu, indent) => {
      for (const item of menu._getMenuItems()) {
        if (item instanceof PopupMenu.PopupSeparatorMenuItem) { lines.push(indent + "--"); continue; }
        lines.push(indent + item.label.text + " " + (marks[item._ornament] ?? "none") +
          (item.getSensitive() ? "" : " greyed") + (item.visible ? "" : " hidden"));
        if (item instanceof PopupMenu.PopupSubMenuMenuItem) walk(item.menu, indent + "  ");
      }
    };
    walk(icon.menu, "");
    return lines.join("\n");
  })()' | /usr/bin/python3 -c 'import json, sys; print(json.load(sys.stdin))' 2>/dev/null
}

# The clock's icon in the top bar, to a JS function of it.
gnome_tray_icon_js() {  # JS of a function of the top bar's icon of the clock
  printf '(() => {
    const area = imports.ui.main.panel.statusArea, key = "appindicator-%s";
    return (%s)(area[key], () => area[key]);
  })()' "$(sni_indicator)" "$1"
}
# In the top bar, with the menu the extension built.
gnome_tray_icon_shown() {
  icon_listed && [[ $(gnome_eval "$(gnome_tray_icon_js 'icon => !!icon &&
    icon._indicator !== globalThis.velmorantDropped && icon.visible && icon.is_mapped() &&
    icon.menu._getMenuItems().length > 0')") == true ]]
}

# The menu the clock exports, in gnome_tray_menu's form: what the top bar
# should show.
clock_tray_menu() {
  local line indent rest label mark
  sni_helper layout "$(sni_item)" | while IFS= read -r line; do
    rest=${line#"${line%%[! ]*}"}
    indent=${line%"$rest"}
    if [[ $rest == *" type=separator "* ]]; then
      echo "$indent--"
      continue
    fi
    label=${rest#* label=}
    label=${label%% enabled=*}
    mark=none
    [[ $rest == *"toggle-type=radio toggle-state=1"* ]] && mark="dot"
    [[ $rest == *"toggle-type=checkmark toggle-state=1"* ]] && mark="check"
    # The extension takes the first underscore for a mnemonic.
    # shellcheck disable=SC2001 # the first one only, and not one of a pair
    label=$(sed 's/_\([^_]\)/\1/' <<<"$label")
    echo "$indent$label $mark$([[ $rest == *" enabled=False "* ]] && echo " greyed")"
  done
}

# The top bar's menu is the clock's, and holds the lines given.
tray_menu_shows() {  # lines the menu must hold...
  local line
  tray_host=$(gnome_tray_menu)
  tray_clock=$(clock_tray_menu)
  [[ -n $tray_host && $tray_host == "$tray_clock" ]] || return 1
  for line; do grep -q -x -F -- "$line" <<<"$tray_host" || return 1; done
}
tray_menu_check() {  # check name, lines the menu must hold...
  if wait_seconds 10 tray_menu_shows "${@:2}"; then pass "$1"; else
    fail "$1" "want$(printf " '%s'" "${@:2}"); the top bar's menu: $(tr '\n' '|' <<<"$tray_host");" \
      "the clock's: $(tr '\n' '|' <<<"$tray_clock")"
  fi
}
tray_label() {  # menu id: the item's label as the clock exports it
  sni_helper layout "$(sni_item)" | sed -n "s/^ *$1 type=standard label=\(.*\) enabled=.*/\1/p"
}

# The extension reads labels and marks once, then takes their changes only
# from ItemsPropertiesUpdated: each change, made in the clock's own menu or
# in the top bar's, must show in the top bar's menu.
check_gnome_tray_menu_follows() {
  # The extension may drop the item as it takes it, and take it again.
  if ! wait_seconds 30 gnome_tray_icon_shown; then
    fail "the top bar shows the clock's icon and menu" "the top bar: $(gnome_eval \
      'Object.keys(imports.ui.main.panel.statusArea).join(" ")'); clock said: $(tail -3 "$clock_err")"
    return
  fi
  tray_menu_check "the top bar's menu is the clock's" "On Top none" "Hide none" "  English dot"
  if choose_on_top; then
    tray_menu_check "On Top from the clock's menu: the top bar's menu checks it" "On Top check"
  else
    fail "On Top from the clock's menu: the top bar's menu checks it" "no menu"
  fi
  if choose_persian; then
    tray_menu_check "Persian from the clock's menu: the top bar's menu in Persian, marked" \
      "  فارسی dot" "  English none" "$(tray_label "$tray_id_on_top") check"
  else
    fail "Persian from the clock's menu: the top bar's menu in Persian, marked" "no menu"
  fi
  # Hidden, the clock greys Face and On Top, and Hide becomes Show.
  local hide_label
  hide_label=$(tray_label "$tray_id_hide")
  sni_helper event "$(sni_item)" "$tray_id_hide"
  tray_menu_check "Hide from the top bar's menu: the top bar's menu says Show, greys On Top" \
    "$(tray_label "$tray_id_on_top") check greyed"
  if grep -q -x -F "$hide_label none" <<<"$tray_host"; then
    fail "Hide from the top bar's menu: its label changes" "still '$hide_label'"
  fi
  # Back as the later checks want it: shown, in English, not On Top.
  sni_helper event "$(sni_item)" "$tray_id_hide"
  await_clock || fail "Show from the top bar's menu shows the clock" "no window"
  sni_helper event "$(sni_item)" "$tray_id_english"
  sni_helper event "$(sni_item)" "$tray_id_on_top"
  tray_menu_check "English and On Top off from the top bar's menu: the top bar's menu follows" \
    "On Top none" "Hide none" "  English dot" "  فارسی none"
}

# The extension drops an item whose proxy it fails to build: it destroys its
# indicator, which takes the icon from the top bar and tells of it by
# StatusNotifierItemUnregistered and RegisteredStatusNotifierItems. It looks
# for items on its own only when it starts, so only the clock's registering
# again brings the icon back.
check_gnome_tray_icon_comes_back() {
  local dropped
  dropped=$(gnome_eval "$(gnome_tray_icon_js '(icon, now) => {
    if (!icon || !icon._indicator) return "no icon";
    globalThis.velmorantDropped = icon._indicator;
    icon._indicator.destroy();
    return now() ? "still shown" : "dropped";
  }')")
  if [[ $dropped != '"dropped"' ]]; then
    fail "the extension drops the clock's icon" "${dropped:-Eval failed}"
    return
  fi
  if wait_seconds 30 gnome_tray_icon_shown; then
    pass "dropped by the extension, the icon comes back to the top bar"
    tray_menu_check "the icon that came back has the clock's menu" "Hide none"
  else
    fail "dropped by the extension, the icon comes back to the top bar" \
      "the watcher lists: $(watcher_items | tr -s ' \n' ' '); the top bar: $(gnome_eval \
        'Object.keys(imports.ui.main.panel.statusArea).join(" ")'); clock said: $(tail -3 "$clock_err")"
  fi
}
