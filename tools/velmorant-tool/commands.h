#pragma once

#include <iosfwd>
#include <span>
#include <string_view>

#include "common/clock.h"

namespace velmorant::tool {

// Each subcommand takes the arguments after its name, writes its result to
// `out` and returns the exit code; command-line mistakes throw UsageError.
int RunSolar(std::span<const std::string_view> args, std::ostream& out);
int RunHint(std::span<const std::string_view> args, const Clock& system_clock, std::ostream& out);
int RunGeometry(std::span<const std::string_view> args, std::ostream& out);
// Writes a PNG file; a file that cannot be written throws std::runtime_error.
int RunRender(std::span<const std::string_view> args);
int RunIcon(std::span<const std::string_view> args);

}  // namespace velmorant::tool
