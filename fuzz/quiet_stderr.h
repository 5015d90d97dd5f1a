#pragma once

// The settings store tells each skipped line and each failed save in a line on
// stderr; on fuzzed input that is nearly every run, and the flood would drown
// libFuzzer's own output and slow it down. While a QuietStderr lives, those
// lines go nowhere; sanitizer reports keep going to the real stderr.

#include <fcntl.h>
#include <sanitizer/common_interface_defs.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>

#include "platform/linux/unique_fd.h"

namespace velmorant {

class QuietStderr {
 public:
  QuietStderr() {
    std::fflush(stderr);
    if (Fds().null.valid()) dup2(Fds().null.get(), STDERR_FILENO);
  }
  ~QuietStderr() {
    std::fflush(stderr);
    if (Fds().real.valid()) dup2(Fds().real.get(), STDERR_FILENO);
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  struct SavedFds {
    SavedFds()
        : real(fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3)),
          null(open("/dev/null", O_WRONLY | O_CLOEXEC)) {
      if (real.valid()) {
        __sanitizer_set_report_fd(reinterpret_cast<void*>(static_cast<intptr_t>(real.get())));
      }
    }
    UniqueFd real;
    UniqueFd null;
  };

  // Made on first use, before anything is quieted.
  static SavedFds& Fds() {
    static SavedFds fds;
    return fds;
  }
};

}  // namespace velmorant
