// One clock per user and display: the lock's place and name, and what holds it.
#include "platform/linux/lock_file_instance.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace velmorant {
namespace {

// Sets environment variables for one test and puts them back after it.
class ScopedEnvironment {
 public:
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
    if (saved_.find(name) == saved_.end()) {
      const char* old = std::getenv(name.c_str());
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

class LockFileInstanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/velmorant-lock-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    env_.Set("XDG_RUNTIME_DIR", folder_.c_str());
    env_.Set("DISPLAY", ":1");
    env_.Set("XDG_SESSION_ID", "c2");
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  ScopedEnvironment env_;
  std::string folder_;
};

TEST_F(LockFileInstanceTest, OneCopyPerDisplayAndSession) {
  EXPECT_EQ(LockFileInstance::LockPath(u"Velmorant"),
            folder_ + "/Velmorant-display_1-sessionc2.lock");
  LockFileInstance first;
  EXPECT_EQ(first.Acquire(u"Velmorant"), LockOutcome::Owned);
  LockFileInstance second;
  EXPECT_EQ(second.Acquire(u"Velmorant"), LockOutcome::HeldByAnother);
  env_.Set("DISPLAY", ":3");  // another display starts its own clock
  EXPECT_EQ(second.Acquire(u"Velmorant"), LockOutcome::Owned);
}

TEST_F(LockFileInstanceTest, WithoutARuntimeFolderUsesAPrivateOneOfTheUsers) {
  env_.Set("XDG_RUNTIME_DIR", nullptr);
  env_.Set("TMPDIR", folder_.c_str());
  const std::string own = folder_ + "/velmorant-" + std::to_string(getuid());
  EXPECT_EQ(LockFileInstance::LockPath(u"Velmorant"),
            own + "/Velmorant-display_1-sessionc2.lock");
  struct stat info {};
  ASSERT_EQ(lstat(own.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  // A folder that others may enter, or a link planted in its place, is not used.
  ASSERT_EQ(chmod(own.c_str(), 0777), 0);
  EXPECT_EQ(LockFileInstance::LockPath(u"Velmorant"), "");
  LockFileInstance lock;
  EXPECT_EQ(lock.Acquire(u"Velmorant"), LockOutcome::Failed);
  ASSERT_EQ(rmdir(own.c_str()), 0);
  ASSERT_EQ(symlink(folder_.c_str(), own.c_str()), 0);
  EXPECT_EQ(LockFileInstance::LockPath(u"Velmorant"), "");
  // A runtime folder others can enter is passed over too.
  env_.Set("XDG_RUNTIME_DIR", "/tmp");
  EXPECT_EQ(LockFileInstance::LockPath(u"Velmorant"), "");
}

}  // namespace
}  // namespace velmorant
