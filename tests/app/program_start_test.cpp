/*
 * Runs the start sequence against fakes and checks whether the program body ran, what messages
 * appeared and how the instance lock was used. Start builds new fakes for each call and copies
 * their records into an Outcome, so the tests vary just the system version and the lock result.
 */
#include "app/program_start.h"

#include <gtest/gtest.h>

#include "app/app_names.h"
#include "fakes/fake_desktop.h"

namespace velmorant {
namespace {

struct Outcome {
  bool ran;
  std::vector<std::pair<std::u16string, std::u16string>> messages;
  size_t locks_tried;
  int asked_to_show;
};

Outcome Start(std::optional<int32_t> major, LockOutcome lock_outcome) {
  FakeSystem system;
  system.major_version = major;
  FakeInstanceLock lock;
  lock.outcome = lock_outcome;
  FakeMessages messages;
  bool ran = false;
  // The exit code is 0 even when the start is refused, so ran is what tells the two apart.
  EXPECT_EQ(RunProgram(system, lock, messages, [&] { ran = true; }), 0);
  return {ran, messages.shown, lock.names.size(), lock.asked_to_show};
}

TEST(ProgramStart, OnlyAnotherRunningCopyRefuses) {
  // A lock that could not be obtained because of an error still lets the program run.
  for (const auto outcome : {LockOutcome::Owned, LockOutcome::Abandoned, LockOutcome::Failed}) {
    const Outcome o = Start(10, outcome);
    EXPECT_TRUE(o.ran);
    EXPECT_TRUE(o.messages.empty());
    EXPECT_EQ(o.asked_to_show, 0);
  }
  const Outcome refused = Start(10, LockOutcome::HeldByAnother);
  EXPECT_FALSE(refused.ran);
  EXPECT_EQ(refused.asked_to_show, 1);  // the running copy shows a hidden clock
  // ASSERT ends the test here on a wrong count, before messages[0] could index an empty vector.
  ASSERT_EQ(refused.messages.size(), 1u);
  EXPECT_EQ(refused.messages[0].first, InstanceName());
  EXPECT_EQ(refused.messages[0].second,
            u"Velmorant is already running!\r\nIt is not allowed to be executed again.");
}

TEST(ProgramStart, OldSystemIsRefusedBeforeAnyLock) {
  const Outcome o = Start(4, LockOutcome::Owned);
  EXPECT_FALSE(o.ran);
  EXPECT_EQ(o.locks_tried, 0u);
  ASSERT_EQ(o.messages.size(), 1u);
  EXPECT_EQ(o.messages[0].second, u"The Windows 2003/XP or later operating system is required!");
  // Major version 5 is the boundary: 4 is refused, 5 runs.
  EXPECT_TRUE(Start(5, LockOutcome::Owned).ran);
  EXPECT_TRUE(Start(std::nullopt, LockOutcome::Owned).ran);  // an unknown version runs
}

}  // namespace
}  // namespace velmorant
