#pragma once

#include "app/main_form.h"

namespace velmorant {

// With VELMORANT_TRACE set in the environment, says on stderr which back-end
// draws and whether the desktop composites, so that tests can watch the
// choice a compositor change causes.
void TraceRenderer(const MainForm& form);

}  // namespace velmorant
