// The tray's exported menu is built from the GtkPopupMenu's own rows: the
// same items in the same order, with the captions, marks and greyed states
// the core set, in com.canonical.dbusmenu's shapes.
#include "platform/gtk/sni_menu_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/gtk/gtk_popup_menu.h"
#include "platform/gtk/sni_dbus_handles.h"

namespace velmorant {
namespace {

// The node has the shape (ia{sv}av): index 2 is the array of children, each boxed in a variant of
// its own, so a child must be unboxed before its id can be read at index 0. Each child and each
// unboxed value comes as a reference the caller owns, hence a VariantPtr for every step.
std::vector<int32_t> ChildIds(GVariant* node) {
  std::vector<int32_t> ids;
  const VariantPtr children(g_variant_get_child_value(node, 2));
  for (size_t i = 0; i < g_variant_n_children(children.get()); ++i) {
    const VariantPtr boxed(g_variant_get_child_value(children.get(), i));
    const VariantPtr child(g_variant_get_variant(boxed.get()));
    const VariantPtr id(g_variant_get_child_value(child.get(), 0));
    ids.push_back(g_variant_get_int32(id.get()));
  }
  return ids;
}

// The item's properties as "name=value" in GVariant text, sorted by name.
std::string Props(const std::vector<MenuRow>& rows, int32_t id, const PropertyNames& wanted = {}) {
  const VariantPtr properties = AdoptVariant(MenuItemProperties(rows, id, wanted));
  // Null means that no item has this id; as text it can be compared like the other results.
  if (!properties) return "unknown";
  std::vector<std::string> pairs;
  GVariantIter iter;
  g_variant_iter_init(&iter, properties.get());
  const gchar* name = nullptr;
  GVariant* value = nullptr;
  // "&s" lends the name from the dictionary's own data, so it is not freed, while "v" hands out a
  // new reference each turn, which must be dropped.
  while (g_variant_iter_next(&iter, "{&sv}", &name, &value)) {
    // FALSE leaves out type annotations: an int32 prints as a bare 1, a string in single quotes.
    gchar* text = g_variant_print(value, FALSE);
    pairs.push_back(std::string(name) + "=" + text);
    g_free(text);
    g_variant_unref(value);
  }
  std::sort(pairs.begin(), pairs.end());
  std::string joined;
  for (const std::string& pair : pairs) joined += (joined.empty() ? "" : " ") + pair;
  return joined;
}

// The tests address these items by number: ChooseColors1 is 1, Languages1 2, Persian1 3, N1 4,
// English1 5, Stayontop1 6 and Hide1 7. What SetUp leaves alone keeps the menu's defaults, such as
// the caption of 1 and the empty one of 8.
class SniMenuLayout : public ::testing::Test {
 protected:
  void SetUp() override {
    menu_.SetCaption(MenuItem::Languages1, u"Language");
    menu_.SetCaption(MenuItem::Stayontop1, u"On_Top");
    menu_.SetCaption(MenuItem::Hide1, u"Hide");
    menu_.SetChecked(MenuItem::Stayontop1, true);
    menu_.SetChecked(MenuItem::English1, true);
    menu_.SetEnabled(MenuItem::ChooseColors1, false);
  }
  GtkPopupMenu menu_;
};

// Items are numbered from 1 and separators from 100, in menu order. The languages 3 to 5 follow
// their parent 2 in number but must show only below it, so the root's list goes from 100 straight
// to 6.
TEST_F(SniMenuLayout, TreeFollowsTheMenuWithTheLanguagesAsASubmenu) {
  const std::vector<MenuRow> rows = menu_.Rows();
  // Id 0 is the root, a depth of -1 sets no limit, and an empty list of names asks for all
  // properties.
  const VariantPtr root = AdoptVariant(MenuLayoutNode(rows, 0, -1, {}));
  ASSERT_TRUE(g_variant_is_of_type(root.get(), G_VARIANT_TYPE("(ia{sv}av)")));
  EXPECT_EQ(ChildIds(root.get()), (std::vector<int32_t>{1, 2, 100, 6, 7, 8, 101, 9, 10}));
  const VariantPtr languages = AdoptVariant(MenuLayoutNode(rows, 2, -1, {}));
  EXPECT_EQ(ChildIds(languages.get()), (std::vector<int32_t>{3, 4, 5}));

  // Depth counts levels below the node asked for.
  const VariantPtr flat = AdoptVariant(MenuLayoutNode(rows, 0, 0, {}));
  EXPECT_TRUE(ChildIds(flat.get()).empty());
  const VariantPtr one_level = AdoptVariant(MenuLayoutNode(rows, 0, 1, {}));
  const VariantPtr children(g_variant_get_child_value(one_level.get(), 2));
  // Index 1 is item 2, the submenu: at depth 1 it is listed itself, but its languages lie one
  // level too deep.
  const VariantPtr boxed(g_variant_get_child_value(children.get(), 1));
  const VariantPtr submenu(g_variant_get_variant(boxed.get()));
  EXPECT_TRUE(ChildIds(submenu.get()).empty());

  EXPECT_EQ(MenuLayoutNode(rows, 42, -1, {}), nullptr);
}

TEST_F(SniMenuLayout, ItemsCarryWhatTheCoreSet) {
  const std::vector<MenuRow> rows = menu_.Rows();
  EXPECT_EQ(Props(rows, 1), "enabled=false label='Face ...' type='standard' visible=true");
  EXPECT_EQ(Props(rows, 2),
            "children-display='submenu' enabled=true label='Language' "
            "type='standard' visible=true");
  EXPECT_EQ(Props(rows, 5),
            "enabled=true label='English' toggle-state=1 toggle-type='radio' "
            "type='standard' visible=true");
  EXPECT_EQ(Props(rows, 3),
            "enabled=true label='فارسی' toggle-state=0 toggle-type='radio' "
            "type='standard' visible=true");
  // GTK shows the underscore as it is; dbusmenu would take it for a mnemonic.
  EXPECT_EQ(Props(rows, 6),
            "enabled=true label='On__Top' toggle-state=1 "
            "toggle-type='checkmark' type='standard' visible=true");
  EXPECT_EQ(Props(rows, 8),
            "enabled=true label='' toggle-state=0 toggle-type='checkmark' "
            "type='standard' visible=true");
  EXPECT_EQ(Props(rows, 101), "type='separator' visible=true");
  // A list of names narrows the answer; a name the item does not have is skipped and is no error.
  EXPECT_EQ(Props(rows, 6, {"toggle-state", "nonesuch"}), "toggle-state=1");
  // The two separators are 100 and 101, so 102 is the first number past them.
  EXPECT_EQ(Props(rows, 102), "unknown");
}

// Known and choosable are told apart so that a greyed item, a submenu, a separator or the root,
// which do exist, are not mistaken for an id the menu never gave out, such as 11 or -1.
TEST_F(SniMenuLayout, OnlyItemsTheGtkMenuWouldLetTheUserChooseAreChoosable) {
  const std::vector<MenuRow> rows = menu_.Rows();
  struct Case {
    int32_t id;
    bool known, choosable;
  };
  for (const Case& c : {Case{7, true, true}, Case{1, true, false} /* greyed */,
                        Case{2, true, false} /* opens the submenu */, Case{100, true, false},
                        Case{0, true, false}, Case{11, false, false}, Case{-1, false, false}}) {
    const MenuChoice choice = MenuChoiceOf(rows, c.id);
    EXPECT_EQ(choice.known, c.known) << c.id;
    EXPECT_EQ(choice.choosable, c.choosable) << c.id;
  }
  EXPECT_EQ(MenuChoiceOf(rows, 4).item, MenuItem::N1);
  EXPECT_EQ(MenuIds(rows).size(), 13u);  // the root, ten items and two separators
}

TEST_F(SniMenuLayout, ChangesAreToldOnlyWhenSomethingChanged) {
  int changes = 0;
  // Set only now, after SetUp, so the fixture's own changes are not counted.
  menu_.SetChangedHandler([&] { ++changes; });
  // These three calls repeat the values SetUp gave, so none may reach the handler.
  menu_.SetCaption(MenuItem::Hide1, u"Hide");
  menu_.SetChecked(MenuItem::Stayontop1, true);
  menu_.SetEnabled(MenuItem::ChooseColors1, false);
  EXPECT_EQ(changes, 0);
  menu_.SetCaption(MenuItem::Hide1, u"Show");
  menu_.SetChecked(MenuItem::Stayontop1, false);
  menu_.SetEnabled(MenuItem::ChooseColors1, true);
  menu_.SetRightToLeft(true);
  // One call for each setter that changed something, the text direction included.
  EXPECT_EQ(changes, 4);
  EXPECT_TRUE(menu_.RightToLeft());
  EXPECT_EQ(Props(menu_.Rows(), 7, {"label"}), "label='Show'");
}

// GNOME's AppIndicator extension takes captions, marks and greyed states
// only from ItemsPropertiesUpdated: each changed item with just what changed.
TEST_F(SniMenuLayout, PropertyChangesNameEachChangedItemWithWhatChanged) {
  // A copy of the rows as they are now; the setters below change the menu but not this list, which
  // is what makes the comparison possible.
  const std::vector<MenuRow> before = menu_.Rows();
  // Equal rows give null rather than two empty arrays, so a caller can tell that there is nothing
  // to send.
  EXPECT_EQ(MenuPropertyChanges(before, before), nullptr);

  menu_.SetEnabled(MenuItem::ChooseColors1, true);
  menu_.SetChecked(MenuItem::Stayontop1, false);
  menu_.SetCaption(MenuItem::Hide1, u"Show");
  // Moving the radio mark from English to Persian changes two items, so both 5 and 3 appear below.
  // The entries follow the menu's order, not the order of these calls.
  menu_.SetChecked(MenuItem::English1, false);
  menu_.SetChecked(MenuItem::Persian1, true);
  const VariantPtr changes = AdoptVariant(MenuPropertyChanges(before, menu_.Rows()));
  ASSERT_TRUE(changes);
  // The first array holds ids with their new values, the second ids with the names of properties
  // that are gone.
  EXPECT_TRUE(g_variant_is_of_type(changes.get(), G_VARIANT_TYPE("(a(ia{sv})a(ias))")));
  gchar* text = g_variant_print(changes.get(), FALSE);
  EXPECT_STREQ(text,
               "([(1, {'enabled': <true>}), (3, {'toggle-state': <1>}), "
               "(5, {'toggle-state': <0>}), (6, {'toggle-state': <0>}), "
               "(7, {'label': <'Show'>})], [])");
  g_free(text);

  // An item that stops being a check item loses its toggle properties.
  std::vector<MenuRow> unchecked = before;
  // Index 3 is item 6: the rows before it are 1, 2 and the separator 100, with no language counted
  // between them.
  unchecked[3].kind = MenuRow::Kind::Command;
  const VariantPtr gone = AdoptVariant(MenuPropertyChanges(before, unchecked));
  ASSERT_TRUE(gone);
  text = g_variant_print(gone.get(), FALSE);
  // Label and enabled state stayed the same, so the first array is empty; the lost properties are
  // named without values.
  EXPECT_STREQ(text, "([], [(6, ['toggle-type', 'toggle-state'])])");
  g_free(text);
}

}  // namespace
}  // namespace velmorant
