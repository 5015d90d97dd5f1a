#include "platform/gtk/gtk_clock_timer.h"

namespace velmorant {

void GtkClockTimer::Start() {
  Stop();
  source_ = g_timeout_add(static_cast<guint>(interval_ > 0 ? interval_ : 1), OnTimeout, this);
}

void GtkClockTimer::Stop() {
  if (source_ != 0) g_source_remove(source_);
  source_ = 0;
}

// Setting the interval restarts the period from now, as a window timer does.
void GtkClockTimer::SetInterval(int32_t milliseconds) {
  interval_ = milliseconds;
  if (enabled_) Start();
}

void GtkClockTimer::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  if (enabled) {
    Start();
  } else {
    Stop();
  }
}

gboolean GtkClockTimer::OnTimeout(gpointer data) {
  auto* self = static_cast<GtkClockTimer*>(data);
  const guint firing = self->source_;
  self->on_tick_();
  // The tick re-arms the timer, which replaces this source with a new one;
  // keep this one only if nothing replaced it.
  if (self->source_ == firing) return G_SOURCE_CONTINUE;
  return G_SOURCE_REMOVE;
}

}  // namespace velmorant
