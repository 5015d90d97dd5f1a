#pragma once

#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "common/local_date_time.h"

namespace velmorant::tool {

// A mistake in the command line: reported on one line, exit code 2.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Exit codes of the tool.
constexpr int kExitOk = 0;
constexpr int kExitUsage = 2;
constexpr int kExitOutOfRange = 3;

// YYYY-MM-DD, or YYYY-MM-DDTHH:MM[:SS] when times are allowed.
LocalDateTime ParseMoment(std::string_view text);
LocalDateTime ParseDateTimeWithSeconds(std::string_view text);

// Whole decimal number in [low, high]; `what` names the value in errors.
long ParseInteger(std::string_view text, long low, long high, std::string_view what);

// Walks the arguments of one subcommand.
class ArgCursor {
 public:
  explicit ArgCursor(std::span<const std::string_view> args) : args_(args) {}
  bool Done() const { return next_ >= args_.size(); }
  std::string_view Peek() const { return args_[next_]; }
  std::string_view Take() { return args_[next_++]; }
  // The value after an option such as --lang.
  std::string_view TakeValue(std::string_view option);

 private:
  std::span<const std::string_view> args_;
  size_t next_ = 0;
};

}  // namespace velmorant::tool
