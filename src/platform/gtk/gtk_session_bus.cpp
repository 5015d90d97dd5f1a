/*
 * Judges from the environment and the file system alone, without connecting, whether a session bus
 * exists, and holds a placeholder address in the environment where none does.
 */
#include "platform/gtk/gtk_session_bus.h"

#include <glib.h>

#include <cstdlib>
#include <string>

namespace velmorant {
namespace {

constexpr const char* kAddress = "DBUS_SESSION_BUS_ADDRESS";

}  // namespace

bool SessionBusKnown() {
  const char* address = std::getenv(kAddress);
  if (address != nullptr && *address != '\0') {
    // A set address settles the answer: "autolaunch:" gives false even if the runtime folder has a
    // socket.
    return !g_str_has_prefix(address, "autolaunch:");
  }
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime == nullptr || *runtime == '\0') return false;
  const std::string socket = std::string(runtime) + "/bus";
  return g_file_test(socket.c_str(), G_FILE_TEST_EXISTS) != FALSE;
}

// An address of a transport GDBus does not know: connecting fails at once.
NoBusAutolaunch::NoBusAutolaunch() {
  if (SessionBusKnown() || std::getenv(kAddress) != nullptr) return;
  active_ = g_setenv(kAddress, "disabled:", FALSE) != FALSE;
}

NoBusAutolaunch::~NoBusAutolaunch() {
  // A nested guard finds "disabled:" already set and stays inactive, so the outer one alone
  // removes it.
  if (active_) g_unsetenv(kAddress);
}

}  // namespace velmorant
