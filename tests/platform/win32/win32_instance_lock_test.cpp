/*
 * Checks the three ways taking the named instance lock can fall short of plain ownership, against
 * real kernel objects: the name is held elsewhere, its owner ended without releasing it, or it
 * belongs to another kind of object. Each test makes its own name, so no state passes between
 * them.
 */
#include "platform/win32/win32_instance_lock.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "platform/win32/win32_handles.h"

namespace velmorant {
namespace {

// The process id keeps test runs at the same time apart, and the tag keeps the tests of one run
// apart.
std::u16string UniqueName(const char16_t* tag) {
  std::u16string name = u"VelmTest-";
  name += tag;
  for (char c : std::to_string(::GetCurrentProcessId())) name += static_cast<char16_t>(c);
  return name;
}

// A mutex is owned by a thread: another thread stands for another copy.
LockOutcome AcquireOnOtherThread(const std::u16string& name) {
  LockOutcome outcome = LockOutcome::Failed;
  std::thread other([&] {
    Win32InstanceLock lock;
    outcome = lock.Acquire(name);
  });
  // The thread writes to outcome by reference, so it must end before the value is read.
  other.join();
  return outcome;
}

TEST(Win32InstanceLockTest, TheFirstOwnsAndASecondIsRefused) {
  const std::u16string name = UniqueName(u"a");
  Win32InstanceLock first;
  EXPECT_EQ(first.Acquire(name), LockOutcome::Owned);
  EXPECT_EQ(AcquireOnOtherThread(name), LockOutcome::HeldByAnother);
}

TEST(Win32InstanceLockTest, AMutexLeftByAnEndedOwnerIsAbandoned) {
  const std::u16string name = UniqueName(u"b");
  // The thread ends holding the mutex; the handle stays open here, so the
  // mutex lives on, abandoned.
  UniqueKernelHandle keep;
  std::thread owner([&] {
    keep.Reset(::CreateMutexW(nullptr, FALSE, reinterpret_cast<const wchar_t*>(name.c_str())));
    ::WaitForSingleObject(keep.Get(), 0);
  });
  owner.join();
  Win32InstanceLock lock;
  EXPECT_EQ(lock.Acquire(name), LockOutcome::Abandoned);
}

TEST(Win32InstanceLockTest, ANameTakenByAnotherKindOfObjectFails) {
  const std::u16string name = UniqueName(u"c");
  // Named events and mutexes share one namespace, so no mutex can be created under this name while
  // the event is open.
  const UniqueKernelHandle event(
      ::CreateEventW(nullptr, FALSE, FALSE, reinterpret_cast<const wchar_t*>(name.c_str())));
  ASSERT_TRUE(event);
  Win32InstanceLock lock;
  EXPECT_EQ(lock.Acquire(name), LockOutcome::Failed);
}

}  // namespace
}  // namespace velmorant
