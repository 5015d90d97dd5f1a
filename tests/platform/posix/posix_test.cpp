// The system clock and the program's path, as the POSIX layer reads them.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/posix/executable_path.h"
#include "platform/posix/system_clock.h"

namespace velmorant {
namespace {

// Restores TZ as the test found it.
class ZoneGuard {
 public:
  ZoneGuard() {
    if (const char* zone = std::getenv("TZ")) saved_ = zone;
  }
  ~ZoneGuard() {
    if (saved_) {
      setenv("TZ", saved_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
  }

 private:
  std::optional<std::string> saved_;
};

TEST(SystemClock, FollowsAZoneChangeBetweenReadings) {
  ZoneGuard guard;
  const SystemClock clock;
  setenv("TZ", "UTC0", 1);
  const LocalDateTime utc = clock.Now();
  setenv("TZ", "XYZ-11", 1);  // eleven hours east, with no zone files needed
  const LocalDateTime east = clock.Now();
  const int minutes = (east.Hour() * 60 + east.Minute()) - (utc.Hour() * 60 + utc.Minute());
  // The same moment, eleven hours on (or 13 back over midnight); a second may pass.
  EXPECT_TRUE(minutes == 11 * 60 || minutes == 11 * 60 - 24 * 60 || minutes == 11 * 60 + 1 ||
              minutes == 11 * 60 + 1 - 24 * 60)
      << minutes;
}

TEST(ExecutablePath, DropsTheMarkOfAReplacedFile) {
  EXPECT_EQ(ProgramPathFromLink("/nonexistent/velmorant (deleted)"), "/nonexistent/velmorant");
  EXPECT_EQ(ProgramPathFromLink("/usr/bin/velmorant"), "/usr/bin/velmorant");
  EXPECT_EQ(ProgramPathFromLink(" (deleted)"), " (deleted)");
  // A file that really has the suffix in its name keeps it.
  const std::string real = ::testing::TempDir() + "velmorant (deleted)";
  FILE* file = std::fopen(real.c_str(), "w");
  ASSERT_NE(file, nullptr);
  std::fclose(file);
  EXPECT_EQ(ProgramPathFromLink(real), real);
  std::remove(real.c_str());
  EXPECT_FALSE(ExecutablePath().empty());
  EXPECT_EQ(&ExecutablePath(), &ExecutablePath());  // read once
}

}  // namespace
}  // namespace velmorant
