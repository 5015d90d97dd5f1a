// The time-zone watch sees the zone files replaced, and nothing else.
#include "platform/linux/zone_change_watch.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace velmorant {
namespace {

bool Readable(int fd) {
  pollfd ready{fd, POLLIN, 0};
  return poll(&ready, 1, 1000) == 1;
}

TEST(ZoneChangeWatch, SeesTheZoneLinkReplaced) {
  char pattern[] = "/tmp/velmorant-zone-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string folder = pattern;
  ZoneChangeWatch watch(folder);
  ASSERT_GE(watch.Fd(), 0);

  // Another file changing wakes the watch but is no zone change.
  std::FILE* other = std::fopen((folder + "/hosts").c_str(), "w");
  ASSERT_NE(other, nullptr);
  std::fclose(other);
  ASSERT_TRUE(Readable(watch.Fd()));
  EXPECT_FALSE(watch.Consume());

  // As `ln -sf` and timedatectl do: a new link renamed over the old one.
  ASSERT_EQ(symlink("/usr/share/zoneinfo/Asia/Tehran", (folder + "/new").c_str()), 0);
  ASSERT_EQ(std::rename((folder + "/new").c_str(), (folder + "/localtime").c_str()), 0);
  ASSERT_TRUE(Readable(watch.Fd()));
  EXPECT_TRUE(watch.Consume());
  EXPECT_FALSE(watch.Consume());  // drained

  for (const char* name : {"/hosts", "/localtime"}) std::remove((folder + name).c_str());
  rmdir(folder.c_str());
  EXPECT_EQ(ZoneChangeWatch("/nonexistent-folder").Fd(), -1);
}

}  // namespace
}  // namespace velmorant
