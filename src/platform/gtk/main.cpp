// The clock on a Linux desktop. It takes no arguments but --help, --version and
// --backend.
#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "app/program_start.h"
#include "platform/gtk/backend_choice.h"
#include "platform/gtk/gtk_clock_app.h"
#include "platform/gtk/gtk_session_signals.h"
#include "platform/gtk/gtk_startup_messages.h"
#include "platform/gtk/gtk_system_facts.h"
#include "platform/linux/lock_file_instance.h"

namespace {

constexpr const char* kUsage =
    "usage: velmorant [--help | --version | --backend=x11|wayland]\n"
    "Shows the Velmorant clock on the desktop. Drag it with the left button to move it,\n"
    "with the right button to resize it; a right click opens its menu.\n"
    "  --backend=wayland  a layer surface of a Wayland compositor that offers the layer shell\n"
    "  --backend=x11      an X11 window (Xwayland included)\n"
    "Without --backend the clock takes Wayland when the compositor offers the layer shell,\n"
    "else X11.\n";

// What the command line asks: an answer to give at once (--help, --version, a
// mistake), or the clock, with the window system it forces if any.
struct CommandLine {
  std::optional<int> answered;
  std::optional<velmorant::WindowSystem> forced;
};

CommandLine ReadCommandLine(int argc, char** argv) {
  if (argc <= 1) return {};
  const std::string_view option = argv[1];
  if (argc == 2 && (option == "--help" || option == "-h")) {
    std::fputs(kUsage, stdout);
    return {0, {}};
  }
  if (argc == 2 && option == "--version") {
    std::printf("Velmorant %s\n", VELMORANT_VERSION);
    return {0, {}};
  }
  constexpr std::string_view kBackend = "--backend=";
  if (argc == 2 && option.starts_with(kBackend)) {
    const std::string_view name = option.substr(kBackend.size());
    if (const auto system = velmorant::ParseWindowSystem(name)) return {std::nullopt, system};
    std::fprintf(stderr, "velmorant: unknown backend '%.*s' (x11 or wayland)\n%s",
                 static_cast<int>(name.size()), name.data(), kUsage);
    return {2, {}};
  }
  std::fprintf(stderr, "velmorant: unknown argument '%s'\n%s", argv[argc == 2 ? 1 : 2], kUsage);
  return {2, {}};
}

}  // namespace

int main(int argc, char** argv) {
  const CommandLine command_line = ReadCommandLine(argc, argv);
  if (command_line.answered) return *command_line.answered;
  velmorant::GtkSessionSignals signals;
  // Placing itself needs the layer shell on Wayland; elsewhere X11 (through
  // Xwayland on a compositor without it) places windows where asked.
  const velmorant::BackendChoice choice = velmorant::ChooseWindowSystem(command_line.forced);
  if (!choice.system) {
    std::fprintf(stderr, "velmorant: %s\n", choice.refusal.c_str());
    return 1;
  }
  velmorant::UseWindowSystem(*choice.system);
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
    std::fprintf(stderr, "velmorant: cannot open the %s display\n",
                 *choice.system == velmorant::WindowSystem::Wayland ? "Wayland" : "X");
    return 1;
  }
  // After initialisation, which would set the class to "Velmorant".
  gdk_set_program_class("velmorant");
  velmorant::GtkSystemFacts system;
  velmorant::LockFileInstance lock;
  velmorant::GtkStartupMessages messages;
  return velmorant::RunProgram(system, lock, messages, [&] { velmorant::RunGtkClock(system, signals, lock); });
}
