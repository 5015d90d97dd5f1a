#include "platform/gtk/gtk_session_bus.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/linux/temp_folder.h"

namespace velmorant {
namespace {

// The environment of a session without a bus: no address, a runtime folder
// with no bus socket, an X display that dbus-launch would start one for.
class NoSessionBus : public ::testing::Test {
 protected:
  void SetUp() override {
    Keep("DBUS_SESSION_BUS_ADDRESS", nullptr);
    Keep("XDG_RUNTIME_DIR", runtime_.path().c_str());
  }
  void TearDown() override {
    for (const auto& [name, value] : kept_) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
  }
  void Keep(const char* name, const char* value) {
    const char* old = std::getenv(name);
    kept_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }

  TempFolder runtime_;
  std::vector<std::pair<std::string, std::optional<std::string>>> kept_;
};

// GIO asks for the session bus when it starts a program: with no bus, that
// must fail at once rather than start one that outlives the clock.
TEST_F(NoSessionBus, LaunchingStartsNoBus) {
  EXPECT_FALSE(SessionBusKnown());
  {
    const NoBusAutolaunch no_autolaunch;
    EXPECT_TRUE(no_autolaunch.Active());
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    EXPECT_EQ(bus, nullptr);
    if (bus != nullptr) g_object_unref(bus);
    if (error != nullptr) g_error_free(error);
  }
  EXPECT_EQ(std::getenv("DBUS_SESSION_BUS_ADDRESS"), nullptr);  // as it was

  // With a bus known, nothing changes.
  setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent", 1);
  EXPECT_TRUE(SessionBusKnown());
  const NoBusAutolaunch no_autolaunch;
  EXPECT_FALSE(no_autolaunch.Active());
  EXPECT_STREQ(std::getenv("DBUS_SESSION_BUS_ADDRESS"), "unix:path=/nonexistent");
}

}  // namespace
}  // namespace velmorant
