/*
 * Writes one diagnostic line to stderr, and only when VELMORANT_TRACE exists in the environment,
 * whatever its value.
 */
#include "app/renderer_trace.h"

#include <cstdio>
#include <cstdlib>

namespace velmorant {

void TraceRenderer(const MainForm& form) {
  if (std::getenv("VELMORANT_TRACE") == nullptr) return;
  std::fprintf(stderr, "velmorant: renderer %s, composited %d\n",
               form.UsesDirect2D() ? "direct2d" : "gdiplus", form.CompositionEnabled() ? 1 : 0);
  std::fflush(stderr);
}

}  // namespace velmorant
