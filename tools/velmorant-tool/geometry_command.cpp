/*
 * Builds the dial geometry for one side length and prints it as JSON. RunGeometry checks its
 * single argument before any output, so a usage error leaves the stream untouched. The three
 * scalar lengths come first, then PrintPoints adds each table as a further member of the same
 * object.
 */
#include <ostream>
#include <span>
#include <string>

#include "commands.h"
#include "render/dial_geometry.h"
#include "tool_args.h"

namespace velmorant::tool {
namespace {

// Opens with a comma, so it must follow at least one member of the object. Two points (1,2) and
// (3,4) come out as [[1,2],[3,4]], and an empty span as [].
void PrintPoints(std::ostream& out, const char* name, std::span<const DialPoint> points) {
  out << ",\"" << name << "\":[";
  const char* separator = "";
  for (const DialPoint& p : points) {
    out << separator << '[' << p.x << ',' << p.y << ']';
    separator = ",";
  }
  out << ']';
}

}  // namespace

// geometry SIDE: the dial's tables for one side, as one line of JSON.
int RunGeometry(std::span<const std::string_view> args, std::ostream& out) {
  ArgCursor cursor(args);
  if (cursor.Done()) throw UsageError("geometry: missing SIDE");
  const auto side = static_cast<int32_t>(ParseInteger(cursor.Take(), 1, 10000, "side"));
  if (!cursor.Done()) {
    throw UsageError("geometry: unexpected argument '" + std::string(cursor.Peek()) + "'");
  }

  DialGeometry g;
  BuildDialGeometry(side, g);
  out << "{\"MarkRadius\":" << g.MarkRadius << ",\"MinuteHandLength\":" << g.MinuteHandLength
      << ",\"HourHandLength\":" << g.HourHandLength;
  PrintPoints(out, "HourMarkPoints", g.HourMarkPoints);
  PrintPoints(out, "MinuteMarkPoints", g.MinuteMarkPoints);
  PrintPoints(out, "CounterweightEndPoints", g.CounterweightEndPoints);
  PrintPoints(out, "CounterweightStartPoints", g.CounterweightStartPoints);
  PrintPoints(out, "MinuteHandPoints", g.MinuteHandPoints);
  PrintPoints(out, "HourHandPoints", g.HourHandPoints);
  out << "}\n";
  return kExitOk;
}

}  // namespace velmorant::tool
