#pragma once

#include <glib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gtk/gtk_popup_menu.h"

namespace velmorant {

// The popup menu's rows in com.canonical.dbusmenu's terms. The root is id 0,
// an item is its MenuItem's number plus one, and the n-th separator (from 0,
// in the menu's order) is 100 + n: ids stay the same however captions change.

// A wanted list of property names; empty wants every property.
using PropertyNames = std::vector<std::string>;

// The (ia{sv}av) node of `id` with its children to `depth` levels (-1: all),
// floating; null when no row has that id.
GVariant* MenuLayoutNode(const std::vector<MenuRow>& rows, int32_t id, int32_t depth,
                         const PropertyNames& wanted);

// The a{sv} properties of `id` (floating); null when no row has that id.
GVariant* MenuItemProperties(const std::vector<MenuRow>& rows, int32_t id,
                             const PropertyNames& wanted);

// The item a menu id stands for, when it is an item that can be chosen now:
// not a separator, the submenu or a greyed item. `known` says whether the id
// names any row at all.
struct MenuChoice {
  bool known = false;
  bool choosable = false;
  MenuItem item = MenuItem::ChooseColors1;
};
MenuChoice MenuChoiceOf(const std::vector<MenuRow>& rows, int32_t id);

// What a host that read the menu as `before` needs to show it as `after`,
// as ItemsPropertiesUpdated's (a(ia{sv})a(ias)): each item's new or changed
// properties and the names of those it no longer has (floating); null when
// no item changed.
GVariant* MenuPropertyChanges(const std::vector<MenuRow>& before,
                              const std::vector<MenuRow>& after);

// Every id in the menu, the root first.
std::vector<int32_t> MenuIds(const std::vector<MenuRow>& rows);

// dbusmenu labels mark a mnemonic with an underscore; ours have none.
std::string DbusMenuLabel(const std::string& caption);

}  // namespace velmorant
