// velmorant-tool: looks into the clock's core from a shell.
#include <iostream>
#include <string_view>
#include <vector>

#include "commands.h"
#include "platform/posix/system_clock.h"
#include "tool_args.h"

namespace {

constexpr std::string_view kUsage =
    "usage: velmorant-tool solar [--extended] DATE\n"
    "       velmorant-tool hint --lang 0|1|2 [--at YYYY-MM-DDTHH:MM:SS]\n"
    "       velmorant-tool geometry SIDE\n"
    "       velmorant-tool render --side N --at YYYY-MM-DDTHH:MM:SS --renderer gdiplus|direct2d\n"
    "                             [--set Name=Value]... [--ticks-from YYYY-MM-DDTHH:MM:SS] --out FILE.png\n"
    "       velmorant-tool icon --size N [--maker] --out FILE.png\n";

}  // namespace

// Picks the subcommand by its first argument and turns exceptions into exit codes: kExitUsage for
// a command-line mistake, 1 for any other standard exception. Error text goes to stderr, so stdout
// carries only results.
int main(int argc, char** argv) {
  using namespace velmorant::tool;
  // Views into argv, which lives as long as the program. The vector stands outside the try block
  // because the usage handler still asks whether it is empty.
  std::vector<std::string_view> args(argv + 1, argv + argc);
  try {
    if (args.empty()) throw UsageError("missing subcommand");
    const std::string_view command = args.front();
    // Relies on the empty check above, as size() - 1 would wrap around. With a subcommand alone
    // the span is simply empty.
    const std::span<const std::string_view> rest(args.data() + 1, args.size() - 1);
    if (command == "solar") return RunSolar(rest, std::cout);
    // The temporary clock lives until the end of the full expression, so RunHint may hold a
    // reference to it while it runs.
    if (command == "hint") return RunHint(rest, velmorant::SystemClock(), std::cout);
    if (command == "geometry") return RunGeometry(rest, std::cout);
    if (command == "render") return RunRender(rest);
    if (command == "icon") return RunIcon(rest);
    if (command == "--help" || command == "-h") {
      std::cout << kUsage;
      return kExitOk;
    }
    throw UsageError("unknown subcommand '" + std::string(command) + "'");
  } catch (const UsageError& error) {
    // Run without a subcommand, it shows what it can do.
    std::cerr << "velmorant-tool: " << error.what() << '\n' << (args.empty() ? kUsage : "");
    return kExitUsage;
  } catch (const std::exception& error) {
    std::cerr << "velmorant-tool: " << error.what() << '\n';
    return 1;
  }
}
