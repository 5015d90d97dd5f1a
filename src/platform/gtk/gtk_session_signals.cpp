#include "platform/gtk/gtk_session_signals.h"

#include <glib-unix.h>

#include <csignal>
#include <cstdlib>

namespace velmorant {

GtkSessionSignals::GtkSessionSignals() {
  const int signals[] = {SIGTERM, SIGHUP, SIGINT};
  for (std::size_t i = 0; i < sources_.size(); ++i) {
    // GLib sets the process's handler here, not when the loop first runs.
    sources_[i] = g_unix_signal_add(signals[i], OnSignal, this);
  }
}

GtkSessionSignals::~GtkSessionSignals() {
  for (const guint source : sources_) g_source_remove(source);
}

gboolean GtkSessionSignals::OnSignal(gpointer data) {
  auto* self = static_cast<GtkSessionSignals*>(data);
  if (self->handler_) {
    self->handler_();
  } else {
    // Only the start-up message can be showing: nothing is loaded yet.
    std::exit(0);
  }
  return G_SOURCE_CONTINUE;
}

}  // namespace velmorant
