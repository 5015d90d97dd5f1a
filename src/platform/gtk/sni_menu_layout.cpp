/*
 * Turns the popup menu's rows into the variants that the D-Bus menu protocol sends, and finds the
 * row behind an id that a host sends back. Walk derives the ids afresh from the tree each time, so
 * lookups, child lists and id lists agree as long as they are given the same rows. Find locates a
 * row, Properties describes it and Node nests such descriptions to a given depth, while
 * MenuPropertyChanges compares two trees id by id. Nothing is kept between calls, and the variants
 * returned are floating, for the caller to sink or pass on.
 */
#include "platform/gtk/sni_menu_layout.h"

#include <algorithm>

#include "platform/gtk/sni_dbus_handles.h"

namespace velmorant {
namespace {

constexpr int32_t kRootId = 0;
// Item ids must stay below this: an item of value 99 would get id 100, the same as the first
// separator.
constexpr int32_t kFirstSeparatorId = 100;

// A row found by its id, with its children (the root's are the top rows).
struct Found {
  // Both pointers below lead into the rows given to Find, so a Found must not outlive them.
  bool found = false;
  const MenuRow* row = nullptr;  // null for the root
  const std::vector<MenuRow>* children = nullptr;
};

// The 1 keeps an item of value 0 off the root's id.
int32_t ItemId(MenuItem item) {
  return static_cast<int32_t>(item) + 1;
}

// Walks the rows in the menu's order, numbering the separators as it goes.
template <typename Visit>
void Walk(const std::vector<MenuRow>& rows, int32_t& separators, Visit&& visit) {
  // A parent comes before its children, and the recursion shares one counter. A separator, then a
  // submenu holding a separator, then another separator get 100, 101 and 102, so adding one
  // renumbers those after it.
  for (const MenuRow& row : rows) {
    const int32_t id =
        row.kind == MenuRow::Kind::Separator ? kFirstSeparatorId + separators++ : ItemId(row.item);
    visit(row, id);
    Walk(row.children, separators, visit);
  }
}

Found Find(const std::vector<MenuRow>& rows, int32_t id) {
  // The root is no row, so it is found even in an empty menu.
  if (id == kRootId) return {true, nullptr, &rows};
  Found result;
  int32_t separators = 0;
  Walk(rows, separators, [&](const MenuRow& row, int32_t row_id) {
    // Walk cannot stop early; the test of `found` keeps the first match if two rows share an id.
    if (!result.found && row_id == id) result = {true, &row, &row.children};
  });
  return result;
}

// The id of each of `children`, which sit somewhere in `rows`.
std::vector<int32_t> ChildIds(const std::vector<MenuRow>& rows,
                              const std::vector<MenuRow>& children) {
  // The whole tree is walked because a separator's id depends on the separators before it, in
  // other submenus too. Rows are recognised by their address, so `children` must be the very
  // vector inside `rows`; a copy would match nothing.
  std::vector<int32_t> ids;
  int32_t separators = 0;
  Walk(rows, separators, [&](const MenuRow& row, int32_t id) {
    if (&row >= children.data() && &row < children.data() + children.size()) ids.push_back(id);
  });
  return ids;
}

// An empty list asks for every property.
bool Wanted(const PropertyNames& wanted, const char* name) {
  return wanted.empty() || std::find(wanted.begin(), wanted.end(), name) != wanted.end();
}

void Put(GVariantBuilder& builder, const PropertyNames& wanted, const char* name, GVariant* value) {
  if (Wanted(wanted, name)) {
    g_variant_builder_add(&builder, "{sv}", name, value);
  } else {
    // A value that no builder takes is still floating; sinking it and dropping that reference
    // frees it.
    g_variant_unref(g_variant_ref_sink(value));
  }
}

// A null `row` is the root, which has no property but `children-display`.
GVariant* Properties(const MenuRow* row, const PropertyNames& wanted) {
  GVariantBuilder builder;
  g_variant_builder_init(&builder, G_VARIANT_TYPE("a{sv}"));
  if (row == nullptr) {
    Put(builder, wanted, "children-display", g_variant_new_string("submenu"));
    return g_variant_builder_end(&builder);
  }
  Put(builder, wanted, "visible", g_variant_new_boolean(TRUE));
  // Separators stop here, with no label, enabled state or toggle.
  if (row->kind == MenuRow::Kind::Separator) {
    Put(builder, wanted, "type", g_variant_new_string("separator"));
    return g_variant_builder_end(&builder);
  }
  Put(builder, wanted, "type", g_variant_new_string("standard"));
  Put(builder, wanted, "label", g_variant_new_string(DbusMenuLabel(row->caption).c_str()));
  Put(builder, wanted, "enabled", g_variant_new_boolean(row->enabled));
  // Only check and radio rows carry the toggle properties. A row that stops being one loses them,
  // which AddGone then reports.
  if (row->kind == MenuRow::Kind::Check || row->kind == MenuRow::Kind::Radio) {
    Put(builder, wanted, "toggle-type",
        g_variant_new_string(row->kind == MenuRow::Kind::Check ? "checkmark" : "radio"));
    Put(builder, wanted, "toggle-state", g_variant_new_int32(row->checked ? 1 : 0));
  }
  if (row->kind == MenuRow::Kind::Submenu) {
    Put(builder, wanted, "children-display", g_variant_new_string("submenu"));
  }
  return g_variant_builder_end(&builder);
}

GVariant* Node(const std::vector<MenuRow>& rows, const Found& found, int32_t id, int32_t depth,
               const PropertyNames& wanted) {
  GVariantBuilder children;
  g_variant_builder_init(&children, G_VARIANT_TYPE("av"));
  if (depth != 0) {
    // ChildIds keeps the order of the siblings, so `ids[i]` belongs to child i.
    const std::vector<int32_t> ids = ChildIds(rows, *found.children);
    for (size_t i = 0; i < ids.size(); ++i) {
      const MenuRow& child = (*found.children)[i];
      const Found child_found{true, &child, &child.children};
      // A negative depth stays -1 and never runs out. From 2, the children are built with 1 and
      // the grandchildren with 0, which ends the descent.
      g_variant_builder_add(&children, "v",
                            Node(rows, child_found, ids[i], depth < 0 ? -1 : depth - 1, wanted));
    }
  }
  // This ends the `children` builder, so it needs no clearing. At depth 0 the array is empty even
  // for a submenu, whose `children-display` still marks it as one.
  return g_variant_new("(i@a{sv}av)", id, Properties(found.row, wanted), &children);
}

// Adds to `updated` the properties of item `id` that `after` holds and
// `before` (null: a new item) does not hold with the same value.
bool AddChanged(int32_t id, GVariant* before, GVariant* after, GVariantBuilder& updated) {
  GVariantBuilder changed;
  g_variant_builder_init(&changed, G_VARIANT_TYPE_VARDICT);
  bool any = false;
  GVariantIter iter;
  g_variant_iter_init(&iter, after);
  const gchar* name = nullptr;
  GVariant* value = nullptr;
  while (g_variant_iter_next(&iter, "{&sv}", &name, &value)) {
    // The iterator hands out a new reference to each value; `now` gives it back, also when the
    // loop continues early.
    const VariantPtr now(value);
    // Null when the item or just this property is new; the value then counts as changed.
    const VariantPtr was(before != nullptr ? g_variant_lookup_value(before, name, nullptr)
                                           : nullptr);
    if (was && g_variant_equal(was.get(), now.get())) continue;
    g_variant_builder_add(&changed, "{sv}", name, now.get());
    any = true;
  }
  if (!any) {
    // A builder that is never ended has to be cleared, or its memory leaks.
    g_variant_builder_clear(&changed);
    return false;
  }
  g_variant_builder_add(&updated, "(i@a{sv})", id, g_variant_builder_end(&changed));
  return true;
}

// Adds to `removed` the names of the properties of item `id` that `before`
// holds and `after` does not.
bool AddGone(int32_t id, GVariant* before, GVariant* after, GVariantBuilder& removed) {
  if (before == nullptr) return false;
  GVariantBuilder gone;
  g_variant_builder_init(&gone, G_VARIANT_TYPE_STRING_ARRAY);
  bool any = false;
  GVariantIter iter;
  g_variant_iter_init(&iter, before);
  const gchar* name = nullptr;
  while (g_variant_iter_next(&iter, "{&sv}", &name, nullptr)) {
    const VariantPtr still(g_variant_lookup_value(after, name, nullptr));
    // Only absence counts here: a property that merely has another value is left to AddChanged.
    if (still) continue;
    g_variant_builder_add(&gone, "s", name);
    any = true;
  }
  if (!any) {
    g_variant_builder_clear(&gone);
    return false;
  }
  g_variant_builder_add(&removed, "(i@as)", id, g_variant_builder_end(&gone));
  return true;
}

}  // namespace

// In a dbusmenu label a single underscore marks the access key and a double one shows as an
// underscore, so `a_b` is sent as `a__b`. Going byte by byte does not split UTF-8 characters,
// whose multi-byte forms never contain the byte of `_`.
std::string DbusMenuLabel(const std::string& caption) {
  std::string label;
  for (const char c : caption) {
    label += c;
    if (c == '_') label += '_';
  }
  return label;
}

GVariant* MenuLayoutNode(const std::vector<MenuRow>& rows, int32_t id, int32_t depth,
                         const PropertyNames& wanted) {
  const Found found = Find(rows, id);
  // Null tells the caller that the id is unknown, which SniDbusMenu answers with an error.
  if (!found.found) return nullptr;
  return Node(rows, found, id, depth, wanted);
}

GVariant* MenuItemProperties(const std::vector<MenuRow>& rows, int32_t id,
                             const PropertyNames& wanted) {
  const Found found = Find(rows, id);
  return found.found ? Properties(found.row, wanted) : nullptr;
}

MenuChoice MenuChoiceOf(const std::vector<MenuRow>& rows, int32_t id) {
  const Found found = Find(rows, id);
  if (!found.found) return {};
  const MenuRow* row = found.row;
  // The root, separators and submenus are known, so events on them are accepted, but they cannot
  // be chosen. Their `item` means nothing, and it must be read only when the choice is choosable.
  if (row == nullptr || row->kind == MenuRow::Kind::Separator ||
      row->kind == MenuRow::Kind::Submenu) {
    return {true, false, MenuItem::ChooseColors1};
  }
  return {true, row->enabled, row->item};
}

GVariant* MenuPropertyChanges(const std::vector<MenuRow>& before,
                              const std::vector<MenuRow>& after) {
  GVariantBuilder updated;
  GVariantBuilder removed;
  g_variant_builder_init(&updated, G_VARIANT_TYPE("a(ia{sv})"));
  g_variant_builder_init(&removed, G_VARIANT_TYPE("a(ias)"));
  bool any = false;
  // Goes by the ids of `after`, so a row that has left the menu is not listed; the host learns of
  // that from the new layout. An item that only moved keeps its id and shows no change.
  for (const int32_t id : MenuIds(after)) {
    // An id missing from `before` gives null here, and all properties of the new item are then
    // sent as updated.
    const VariantPtr was = AdoptVariant(MenuItemProperties(before, id, {}));
    const VariantPtr now = AdoptVariant(MenuItemProperties(after, id, {}));
    // Both calls come before the `||` below, which would skip the second once something had
    // changed. A check row that becomes a plain one appears only in `removed`, with its two toggle
    // properties, if its caption and enabled state stay the same.
    const bool changed = AddChanged(id, was.get(), now.get(), updated);
    const bool gone = AddGone(id, was.get(), now.get(), removed);
    any = any || changed || gone;
  }
  // Null spares the host an empty signal.
  if (!any) {
    g_variant_builder_clear(&updated);
    g_variant_builder_clear(&removed);
    return nullptr;
  }
  return g_variant_new("(a(ia{sv})a(ias))", &updated, &removed);
}

// The root comes first, then the rows in menu order: a menu of one separator gives 0 and 100.
std::vector<int32_t> MenuIds(const std::vector<MenuRow>& rows) {
  std::vector<int32_t> ids{kRootId};
  int32_t separators = 0;
  Walk(rows, separators, [&](const MenuRow&, int32_t id) { ids.push_back(id); });
  return ids;
}

}  // namespace velmorant
