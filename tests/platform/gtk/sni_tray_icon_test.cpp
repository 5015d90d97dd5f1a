// Watchers name an item in their signals and lists in their own ways; the
// tray item must know itself in each of them to notice being dropped.
#include "platform/gtk/sni_tray_icon.h"

#include <gtest/gtest.h>

namespace velmorant {
namespace {

TEST(SniItemName, OursByBusNameOrUniqueNameWithOrWithoutTheItemsPath) {
  struct Case {
    const char* service;
    bool ours;
  };
  for (const Case& c : {
           Case{"org.kde.StatusNotifierItem-42-1", true},
           Case{"org.kde.StatusNotifierItem-42-1/StatusNotifierItem", true},  // KDE
           Case{":1.7/StatusNotifierItem", true},
           Case{":1.7@/StatusNotifierItem", true},  // GNOME
           Case{":1.7", true},
           Case{"org.kde.StatusNotifierItem-42-10", false},
           Case{"org.kde.StatusNotifierItem-43-1/StatusNotifierItem", false},
           Case{":1.70/StatusNotifierItem", false},
           Case{":1.7/MenuBar", false},
           Case{"/StatusNotifierItem", false},
           Case{"", false},
       }) {
    EXPECT_EQ(NamesSniItem(c.service, "org.kde.StatusNotifierItem-42-1", ":1.7"), c.ours)
        << c.service;
  }
  EXPECT_FALSE(NamesSniItem("", "org.kde.StatusNotifierItem-42-1", ""));
}

}  // namespace
}  // namespace velmorant
