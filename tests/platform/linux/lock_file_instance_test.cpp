// One clock per user and display: the lock's name, its place, and what holds it.
#include "platform/linux/lock_file_instance.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "platform/linux/temp_folder.h"

namespace velmorant {
namespace {

// The screen number and leading zeros drop out, and so do the ways to write the local host:
// "unix:", "unix/" with a host or none, and a socket path. A TCP host stays, in lower case:
// "tcp/build-box:3.0" becomes "build-box:3".
TEST(CanonicalDisplayName, OneNamePerDisplay) {
  const struct {
    std::string_view given;
    std::string_view canonical;
  } cases[] = {
      {":76", ":76"},
      {":76.0", ":76"},
      {":76.1", ":76"},
      {"unix:76", ":76"},
      {"unix:76.0", ":76"},
      {"unix/:76", ":76"},
      {"unix/anyhost:76", ":76"},
      {":076", ":76"},
      {"/tmp/.X11-unix/X76", ":76"},
      {":0", ":0"},
      // Over TCP, the host names another server.
      {"localhost:10.0", "localhost:10"},
      {"Build-Box:3", "build-box:3"},
      {"tcp/build-box:3.0", "build-box:3"},
      // Not display names: kept, so that starts given the same one still meet.
      {"", ""},
      {"nonsense", "nonsense"},
      {":", ":"},
      {":1.x", ":1.x"},
  };
  for (const auto& c : cases) EXPECT_EQ(CanonicalDisplayName(c.given), c.canonical) << c.given;
}

// Sets environment variables for one test and puts them back after it.
class ScopedEnvironment {
 public:
  // An empty optional marks a variable that did not exist. It is unset again rather than left as
  // an empty string, which a program may read differently.
  ~ScopedEnvironment() {
    for (const auto& [name, value] : saved_) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
  }
  void Set(const std::string& name, const char* value) {
    // Only the first call for a name saves the old value. After SetUp sets DISPLAY to ":76", a
    // test that sets ":3" must not record ":76" as the value to put back.
    if (saved_.find(name) == saved_.end()) {
      const char* old = std::getenv(name.c_str());
      // Copied into a string at once, because setenv may invalidate the pointer that getenv
      // returned.
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value != nullptr) {
      setenv(name.c_str(), value, 1);
    } else {
      unsetenv(name.c_str());
    }
  }

 private:
  std::map<std::string, std::optional<std::string>> saved_;
};

// temp_ is declared first because the paths below are built from it. Members are destroyed in
// reverse order, so the environment is put back before the folder object goes.
class LockFileInstanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(temp_.path().empty());
    ASSERT_EQ(mkdir(runtime_.c_str(), 0700), 0);
    env_.Set("XDG_RUNTIME_DIR", runtime_.c_str());
    env_.Set("TMPDIR", temp_.path().c_str());
    // There is no mkdir for this one: a test that falls back to the cache expects Acquire to make
    // the folder.
    env_.Set("XDG_CACHE_HOME", cache_.c_str());
    env_.Set("DISPLAY", ":76");
    env_.Set("XDG_SESSION_ID", "c2");
  }

  TempFolder temp_;
  ScopedEnvironment env_;
  const std::string runtime_ = temp_ / "run";
  // For user id 1000 this is "velmorant-1000". It is just a name here: Acquire creates the folder,
  // or a test puts something else there first.
  const std::string fallback_ = temp_ / ("velmorant-" + std::to_string(getuid()));
  const std::string cache_ = temp_ / "cache";
};

// All nine pairs of display spelling and session must be refused while first lives. Both objects
// are in one process, so the lock has to keep out a second holder there too.
TEST_F(LockFileInstanceTest, OneCopyPerDisplayHoweverItIsNamed) {
  LockFileInstance first;
  ASSERT_EQ(first.Acquire(u"Velmorant"), LockOutcome::Owned);
  EXPECT_EQ(first.path(), runtime_ + "/Velmorant-display-:76.lock");
  for (const char* display : {":76", ":76.0", "unix:76.1"}) {
    // The cast gives the list one element type; a bare nullptr beside string literals would not
    // compile.
    for (const char* session : {"c2", "c3", static_cast<const char*>(nullptr)}) {
      env_.Set("DISPLAY", display);
      env_.Set("XDG_SESSION_ID", session);
      LockFileInstance later;
      EXPECT_EQ(later.Acquire(u"Velmorant"), LockOutcome::HeldByAnother)
          << display << " session " << (session ? session : "unset");
      EXPECT_EQ(later.path(), "");
    }
  }
  env_.Set("DISPLAY", ":3");  // another display starts its own clock
  LockFileInstance other;
  EXPECT_EQ(other.Acquire(u"Velmorant"), LockOutcome::Owned);
}

// Starts from one desktop whose environments differ (a runtime folder or
// none, another temporary folder, the Wayland socket named or not) meet;
// two Wayland sessions without X each have their own clock.
TEST_F(LockFileInstanceTest, StartsOnOneDisplayMeetWhateverTheirEnvironment) {
  env_.Set("WAYLAND_DISPLAY", "wayland-1");
  // Each row below has to meet this lock: a start that sees X alone, one that sees Wayland alone,
  // and in "neither" one that shares neither the runtime nor the temporary folder with it. One
  // name in one of these folders would not be enough.
  LockFileInstance first;
  ASSERT_EQ(first.Acquire(u"Velmorant"), LockOutcome::Owned);
  const std::string other_temp = temp_ / "other-tmp";
  ASSERT_EQ(mkdir(other_temp.c_str(), 0700), 0);
  const std::string socket_path = runtime_ + "/wayland-1";
  const struct {
    const char* what;
    const char* runtime;
    const char* tmpdir;
    const char* wayland;
    const char* display;
  } starts[] = {
      {"no runtime folder", nullptr, nullptr, "wayland-1", ":76"},
      {"another TMPDIR", "", other_temp.c_str(), "wayland-1", ":76"},
      {"neither", nullptr, other_temp.c_str(), "wayland-1", ":76"},
      {"X only", "", "", nullptr, ":76"},
      {"Wayland only", "", "", "wayland-1", nullptr},
      {"the socket's full path", "", "", socket_path.c_str(), nullptr},
  };
  for (const auto& start : starts) {
    SCOPED_TRACE(start.what);
    // "" keeps the fixture's value.
    const auto set = [&](const char* name, const char* value, const std::string& fixture) {
      // Null is tested before the pointer is read, and goes on to Set, which unsets the variable.
      env_.Set(name, value != nullptr && *value == '\0' ? fixture.c_str() : value);
    };
    set("XDG_RUNTIME_DIR", start.runtime, runtime_);
    set("TMPDIR", start.tmpdir, temp_.path());
    env_.Set("WAYLAND_DISPLAY", start.wayland);
    env_.Set("DISPLAY", start.display);
    LockFileInstance later;
    EXPECT_EQ(later.Acquire(u"Velmorant"), LockOutcome::HeldByAnother);
  }
  // The folders are the first start's again and X is gone, so the other Wayland name alone must
  // explain why this start gets a lock.
  env_.Set("XDG_RUNTIME_DIR", runtime_.c_str());
  env_.Set("TMPDIR", temp_.path().c_str());
  env_.Set("DISPLAY", nullptr);
  env_.Set("WAYLAND_DISPLAY", "wayland-2");
  LockFileInstance second_session;
  EXPECT_EQ(second_session.Acquire(u"Velmorant"), LockOutcome::Owned);
}

// A second start asks the running copy to show its clock, over a socket
// beside the lock it found held; a copy that died leaves one the next
// holder replaces.
TEST_F(LockFileInstanceTest, AnotherStartReachesTheRunningCopy) {
  for (const bool stale_socket : {false, true}) {
    SCOPED_TRACE(stale_socket ? "over a socket left behind" : "first start");
    // An empty ordinary file can play the old socket: binding a socket to a path that exists
    // fails, so the new holder has to clear it away.
    if (stale_socket) WriteBytes(runtime_ + "/Velmorant-display-:76.show", "");
    LockFileInstance first;
    ASSERT_EQ(first.Acquire(u"Velmorant"), LockOutcome::Owned);
    const std::vector<int> sockets = first.ShowRequestSockets();
    ASSERT_FALSE(sockets.empty());
    std::vector<pollfd> polled;
    for (const int socket : sockets) polled.push_back({socket, POLLIN, 0});
    EXPECT_EQ(poll(polled.data(), polled.size(), 0), 0);  // nobody asked yet

    env_.Set("XDG_RUNTIME_DIR", nullptr);  // meets it in another place
    LockFileInstance second;
    ASSERT_EQ(second.Acquire(u"Velmorant"), LockOutcome::HeldByAnother);
    second.AskOwnerToShow();
    // Set back for the next round, whose first lock must again lie in the runtime folder, beside
    // the leftover file.
    env_.Set("XDG_RUNTIME_DIR", runtime_.c_str());
    // Waits at most two seconds for exactly one ready descriptor: one request reaches one socket,
    // not each of them.
    ASSERT_EQ(poll(polled.data(), polled.size(), 2000), 1);
    for (const pollfd& p : polled) {
      if (p.revents & POLLIN) {
        EXPECT_TRUE(first.TakeShowRequest(p.fd));
      }
    }
  }
  EXPECT_FALSE(std::filesystem::exists(runtime_ + "/Velmorant-display-:76.show"));
}

// Without a runtime folder the lock goes to a private folder under the
// temporary one; where another user took that name first, to the user's
// cache, and two starts still meet.
TEST_F(LockFileInstanceTest, ASquattedTemporaryFolderStillGivesOneCopy) {
  env_.Set("XDG_RUNTIME_DIR", nullptr);
  {
    // The block gives up this lock before its folder is deleted and before the cases below try the
    // same display.
    LockFileInstance lock;
    ASSERT_EQ(lock.Acquire(u"Velmorant"), LockOutcome::Owned);
    EXPECT_EQ(lock.path(), fallback_ + "/Velmorant-display-:76.lock");
    EXPECT_EQ(ModeOf(fallback_), 0700u);
  }
  // Frees the name, since symlink and mkdir in the cases below fail on one that exists.
  std::filesystem::remove_all(fallback_);

  const std::string elsewhere = temp_ / "elsewhere";
  ASSERT_EQ(mkdir(elsewhere.c_str(), 0777), 0);
  // mkdir applies the umask, so with 022 the folder would come out as 0755; chmod sets the full
  // 0777.
  ASSERT_EQ(chmod(elsewhere.c_str(), 0777), 0);
  struct Squat {
    const char* what;
    void (*make)(const std::string& fallback, const std::string& elsewhere);
  };
  std::vector<Squat> squats = {
      {"a link", [](const std::string& f,
                    const std::string& e) { EXPECT_EQ(symlink(e.c_str(), f.c_str()), 0); }},
      {"a folder open to all",
       [](const std::string& f, const std::string&) {
         EXPECT_EQ(mkdir(f.c_str(), 0777), 0);
         EXPECT_EQ(chmod(f.c_str(), 0777), 0);
       }},
  };
  // Giving a folder away takes root, so the case is added only then. Its mode is 0700, which
  // leaves the owner as the one reason to refuse it.
  if (getuid() == 0) {
    squats.push_back({"another user's folder", [](const std::string& f, const std::string&) {
                        EXPECT_EQ(mkdir(f.c_str(), 0700), 0);
                        EXPECT_EQ(chown(f.c_str(), 65534, 65534), 0);
                      }});
  }
  for (const Squat& squat : squats) {
    SCOPED_TRACE(squat.what);
    squat.make(fallback_, elsewhere);
    LockFileInstance first;
    ASSERT_EQ(first.Acquire(u"Velmorant"), LockOutcome::Owned);
    EXPECT_TRUE(first.path().starts_with(cache_ + "/velmorant/Velmorant-display-:76@"))
        << first.path();
    EXPECT_EQ(ModeOf(cache_ + "/velmorant"), 0700u);
    LockFileInstance second;
    EXPECT_EQ(second.Acquire(u"Velmorant"), LockOutcome::HeldByAnother);
    EXPECT_TRUE(NamesIn(elsewhere).empty());
    // Removes a link itself, not its target. A folder must be empty or this throws, so a lock file
    // left in the squatted folder would fail the test too.
    std::filesystem::remove(fallback_);
  }

  // A runtime folder others can enter is passed over as well.
  ASSERT_EQ(chmod(runtime_.c_str(), 0777), 0);
  env_.Set("XDG_RUNTIME_DIR", runtime_.c_str());
  LockFileInstance lock;
  ASSERT_EQ(lock.Acquire(u"Velmorant"), LockOutcome::Owned);
  EXPECT_EQ(lock.path(), fallback_ + "/Velmorant-display-:76.lock");
}

// Each place is spoiled in its own way: no runtime folder is set, the temporary name is a link,
// and a plain file stands where the cache folder's parent would be, so nothing can be created
// below it.
TEST_F(LockFileInstanceTest, WhereNoPlaceWillDoTheClockSaysSoOnce) {
  env_.Set("XDG_RUNTIME_DIR", nullptr);
  ASSERT_EQ(symlink(temp_.path().c_str(), fallback_.c_str()), 0);
  WriteBytes(cache_, "a file where the cache folder belongs");
  LockFileInstance lock;
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(lock.Acquire(u"Velmorant"), LockOutcome::Failed);
  const std::string told = ::testing::internal::GetCapturedStderr();
  // One line break means one message for the whole search, though two places were refused; the
  // next two checks look for both in it.
  EXPECT_EQ(std::count(told.begin(), told.end(), '\n'), 1) << told;
  EXPECT_NE(told.find(fallback_ + ": a symbolic link"), std::string::npos) << told;
  EXPECT_NE(told.find(cache_ + "/velmorant: "), std::string::npos) << told;
  EXPECT_EQ(lock.path(), "");
}

}  // namespace
}  // namespace velmorant
