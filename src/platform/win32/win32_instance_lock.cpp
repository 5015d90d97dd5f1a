/*
 * Tells whether another copy of the program already holds a named mutex, by trying it without
 * waiting, and can ask that copy to show itself.
 */
#include "platform/win32/win32_instance_lock.h"

#include "platform/win32/win32_clock_window.h"
#include "platform/win32/win32_diagnostics.h"
#include "platform/win32/win32_text.h"

namespace velmorant {

LockOutcome Win32InstanceLock::Acquire(std::u16string_view name) {
  mutex_.Reset(::CreateMutexW(nullptr, FALSE, Wide(name).c_str()));
  if (!mutex_) {
    ReportFailure(L"could not make the single-copy mutex", ::GetLastError());
    return LockOutcome::Failed;
  }
  switch (::WaitForSingleObject(mutex_.Get(), 0)) {
    case WAIT_OBJECT_0:
      return LockOutcome::Owned;
    // The earlier owner ended without releasing the mutex. The wait still made this thread the
    // owner, as with WAIT_OBJECT_0.
    case WAIT_ABANDONED:
      return LockOutcome::Abandoned;
    case WAIT_TIMEOUT:
      return LockOutcome::HeldByAnother;
    default:
      ReportFailure(L"could not wait for the single-copy mutex", ::GetLastError());
      return LockOutcome::Failed;
  }
}

void Win32InstanceLock::AskOwnerToShow() {
  AskRunningClockToShow();
}

}  // namespace velmorant
