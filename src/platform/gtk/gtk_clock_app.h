#pragma once

#include <memory>

#include "app/ports/system_facts.h"
#include "platform/gtk/gtk_session_signals.h"

namespace velmorant {

// Runs the clock on the GTK desktop until the user exits or the session ends
// (one of `signals`).
void RunGtkClock(SystemFacts& system, GtkSessionSignals& signals);

}  // namespace velmorant
