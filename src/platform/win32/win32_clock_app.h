#pragma once

#include <windows.h>

#include "app/ports/system_facts.h"

namespace velmorant {

// Runs the clock on the Windows desktop until the user exits or the session
// ends.
void RunWin32Clock(HINSTANCE instance, SystemFacts& system);

}  // namespace velmorant
