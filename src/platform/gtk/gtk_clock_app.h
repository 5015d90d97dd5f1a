#pragma once

#include <memory>

#include "app/ports/system_facts.h"

namespace velmorant {

// Runs the clock on the GTK desktop until the user exits or the session ends.
void RunGtkClock(SystemFacts& system);

}  // namespace velmorant
