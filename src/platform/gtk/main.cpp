// The clock on a Linux desktop. It takes no arguments but --help and --version.
#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "app/program_start.h"
#include "platform/gtk/gtk_clock_app.h"
#include "platform/gtk/gtk_session_signals.h"
#include "platform/gtk/gtk_startup_messages.h"
#include "platform/gtk/gtk_system_facts.h"
#include "platform/linux/lock_file_instance.h"

namespace {

constexpr const char* kUsage =
    "usage: velmorant [--help | --version]\n"
    "Shows the Velmorant clock on the desktop. Drag it with the left button to move it,\n"
    "with the right button to resize it; a right click opens its menu.\n";

// Answers --help and --version; nullopt when the clock should start.
std::optional<int> AnswerCommandLine(int argc, char** argv) {
  if (argc <= 1) return std::nullopt;
  const std::string_view option = argv[1];
  if (argc == 2 && (option == "--help" || option == "-h")) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (argc == 2 && option == "--version") {
    std::printf("Velmorant %s\n", VELMORANT_VERSION);
    return 0;
  }
  std::fprintf(stderr, "velmorant: unknown argument '%s'\n%s", argv[argc == 2 ? 1 : 2], kUsage);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (const std::optional<int> answered = AnswerCommandLine(argc, argv)) return *answered;
  velmorant::GtkSessionSignals signals;
  // Placing windows needs X11; on Wayland the clock runs through Xwayland.
  gdk_set_allowed_backends("x11");
  // The clock draws in software with cairo; GDK's OpenGL probe would map the
  // GL driver, tens of megabytes, for nothing. A user's own choice stands.
  // GDK reads the switch once, at start: the programs we start (the browser
  // of the Info dialog's link) must not inherit it.
  const bool gl_switch_ours = std::getenv("GDK_GL") == nullptr;
  if (gl_switch_ours) setenv("GDK_GL", "disable", 0);
  g_set_prgname("velmorant");
  const bool opened = gtk_init_check(nullptr, nullptr);
  if (gl_switch_ours) unsetenv("GDK_GL");
  if (!opened) {
    std::fprintf(stderr, "velmorant: cannot open the X display\n");
    return 1;
  }
  // After initialisation, which would set the class to "Velmorant".
  gdk_set_program_class("velmorant");
  velmorant::GtkSystemFacts system;
  velmorant::LockFileInstance lock;
  velmorant::GtkStartupMessages messages;
  return velmorant::RunProgram(system, lock, messages, [&] { velmorant::RunGtkClock(system, signals); });
}
