#pragma once

#include <functional>

#include "app/ports/instance_lock.h"
#include "app/ports/startup_messages.h"
#include "app/ports/system_facts.h"

namespace velmorant {

// The program's entry: refuses systems older than major version 5 and a
// second copy, each with its message, else runs the clock until it closes.
// Returns the process exit code, 0 in every case.
int RunProgram(SystemFacts& system, InstanceLock& lock, StartupMessages& messages,
               const std::function<void()>& run_clock);

}  // namespace velmorant
