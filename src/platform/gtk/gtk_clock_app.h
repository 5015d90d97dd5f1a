#pragma once

#include <memory>

#include "app/ports/system_facts.h"
#include "platform/gtk/gtk_session_signals.h"
#include "platform/linux/lock_file_instance.h"

namespace velmorant {

// Runs the clock on the GTK desktop until the user exits or the session ends
// (one of `signals`). Another start reaches it through `lock`.
void RunGtkClock(SystemFacts& system, GtkSessionSignals& signals, const LockFileInstance& lock);

}  // namespace velmorant
