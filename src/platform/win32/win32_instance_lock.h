#pragma once

#include "app/ports/instance_lock.h"
#include "platform/win32/win32_handles.h"

namespace velmorant {

// A named mutex, waited on with a timeout of 0 ms. The handle stays open as
// long as the object, which the program keeps until it ends.
class Win32InstanceLock final : public InstanceLock {
 public:
  LockOutcome Acquire(std::u16string_view name) override;
  void AskOwnerToShow() override;

 private:
  UniqueKernelHandle mutex_;
};

}  // namespace velmorant
