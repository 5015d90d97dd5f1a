/*
 * Renders the dial off screen at a given time and saves the frame as a PNG. The options are
 * gathered first and checked together, so their order doesn't matter. The dial is then built on a
 * fixed clock, the settings are applied, and the first full render follows. With --ticks-from the
 * clock starts at that earlier time and is stepped to --at one second at a time, a tick render
 * after each step.
 */
#include <cerrno>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "commands.h"
#include "face_setting_args.h"
#include "platform/cairo/offscreen_dial.h"
#include "tool_args.h"

namespace velmorant::tool {

// render --side N --at T --renderer gdiplus|direct2d [--set Name=Value]...
//        [--ticks-from T] --out FILE.png
int RunRender(std::span<const std::string_view> args) {
  ArgCursor cursor(args);
  std::optional<int32_t> side;
  std::optional<LocalDateTime> at;
  std::optional<LocalDateTime> ticks_from;
  std::optional<BackendKind> backend;
  std::string output;
  std::vector<std::string_view> assignments;
  while (!cursor.Done()) {
    const std::string_view option = cursor.Take();
    if (option == "--side") {
      side = static_cast<int32_t>(ParseInteger(cursor.TakeValue(option), 1, 10000, "side"));
    } else if (option == "--at") {
      at = ParseDateTimeWithSeconds(cursor.TakeValue(option));
    } else if (option == "--ticks-from") {
      ticks_from = ParseDateTimeWithSeconds(cursor.TakeValue(option));
    } else if (option == "--renderer") {
      const std::string_view name = cursor.TakeValue(option);
      if (name == "gdiplus") {
        backend = BackendKind::GdiPlus;
      } else if (name == "direct2d") {
        backend = BackendKind::Direct2D;
      } else {
        throw UsageError("unknown renderer '" + std::string(name) + "'");
      }
    } else if (option == "--set") {
      // Held back until the dial exists, since its model owns the settings they change.
      assignments.push_back(cursor.TakeValue(option));
    } else if (option == "--out") {
      output = cursor.TakeValue(option);
    } else {
      throw UsageError("render: unknown argument '" + std::string(option) + "'");
    }
  }
  if (!side) throw UsageError("render: missing --side");
  if (!at) throw UsageError("render: missing --at");
  if (!backend) throw UsageError("render: missing --renderer");
  if (output.empty()) throw UsageError("render: missing --out");
  // Day plus time of day gives one comparable instant, so a start just before midnight counts as
  // earlier than an end just after it. Equal times pass and produce no ticks.
  if (ticks_from && ticks_from->Day() + ticks_from->TimeOfDay() > at->Day() + at->TimeOfDay()) {
    throw UsageError("render: --ticks-from is later than --at");
  }
  const auto seconds_between = [](const LocalDateTime& a, const LocalDateTime& b) {
    return std::chrono::duration_cast<std::chrono::seconds>((b.Day() + b.TimeOfDay()) -
                                                            (a.Day() + a.TimeOfDay()))
        .count();
  };
  // Caps the loop below at 604800 tick renders.
  if (ticks_from && seconds_between(*ticks_from, *at) > 7 * 24 * 3600) {
    throw UsageError("render: --ticks-from is more than a week before --at");
  }

  // The dial is built on this same clock object, so it has to be declared first and outlive the
  // dial.
  FixedClock clock(ticks_from.value_or(*at));
  OffscreenDial dial(*side, clock, *backend);
  // Applied in command-line order, so for a repeated name the last value wins. This has to come
  // before RenderShown for the first frame to use the settings.
  for (const std::string_view assignment : assignments) {
    ApplyFaceSetting(assignment, dial.Model().settings);
  }
  if (dial.Model().FaceBitmap.Empty()) {
    throw std::runtime_error("could not allocate a " + std::to_string(*side) + " x " +
                             std::to_string(*side) + " bitmap");
  }
  dial.RenderShown();
  if (ticks_from) {
    // From 10:00:00 to 10:00:03 the full render shows :00 and the ticks show :01, :02 and :03. The
    // clock moves before each tick, so the last one lands exactly on --at.
    for (auto n = seconds_between(*ticks_from, *at); n > 0; --n) {
      clock.Advance(std::chrono::seconds(1));
      dial.Renderer().RenderTick();
    }
  }
  // Cleared so that a value left by an earlier call isn't reported as the reason for a failed
  // write; if it is still zero afterwards, a general message is used.
  errno = 0;
  if (!WritePng(dial.Model().FrameBitmap, *side, output)) {
    throw std::runtime_error("could not write " + output + ": " +
                             (errno != 0 ? std::strerror(errno) : "write error"));
  }
  return kExitOk;
}

}  // namespace velmorant::tool
