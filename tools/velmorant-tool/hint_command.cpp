/*
 * Writes the time hint for a chosen language as UTF-8, with no newline added. The options may come
 * in either order, and a repeated one replaces the earlier value. The time comes from the system
 * clock unless --at pins it.
 */
#include <optional>
#include <ostream>

#include "calendar/time_hint.h"
#include "common/utf8.h"
#include "commands.h"
#include "tool_args.h"

namespace velmorant::tool {

// hint --lang N [--at YYYY-MM-DDTHH:MM:SS]
int RunHint(std::span<const std::string_view> args, const Clock& system_clock, std::ostream& out) {
  ArgCursor cursor(args);
  std::optional<LanguageId> language;
  std::optional<FixedClock> fixed;
  while (!cursor.Done()) {
    const std::string_view option = cursor.Take();
    if (option == "--lang") {
      language = static_cast<LanguageId>(
          ParseInteger(cursor.TakeValue(option), 0, kLanguageCount - 1, "language"));
    } else if (option == "--at") {
      fixed.emplace(ParseDateTimeWithSeconds(cursor.TakeValue(option)));
    } else {
      throw UsageError("hint: unknown argument '" + std::string(option) + "'");
    }
  }
  if (!language) throw UsageError("hint: missing --lang");
  // The reference may point into `fixed`, which therefore has to outlive the BuildTimeHint call.
  const Clock& clock = fixed ? static_cast<const Clock&>(*fixed) : system_clock;
  out << ToUtf8(BuildTimeHint(clock, *language));
  return kExitOk;
}

}  // namespace velmorant::tool
