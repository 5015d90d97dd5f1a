#pragma once

#include <glib.h>

#include <functional>

namespace velmorant {

// GTK keeps a hint up for as long as the pointer rests, and the time in it
// would go stale; Windows hides its hints after a few seconds, so do we.
// Shown() starts the countdown when the hint appears (once: later queries
// while it shows do not restart it); `hide` takes the hint down.
class HintExpiry {
 public:
  explicit HintExpiry(std::function<void()> hide) : hide_(std::move(hide)) {}
  ~HintExpiry() { Cancel(); }
  HintExpiry(const HintExpiry&) = delete;
  HintExpiry& operator=(const HintExpiry&) = delete;

  void Shown() {
    constexpr guint kHintSeconds = 5;
    if (source_ == 0) source_ = g_timeout_add_seconds(kHintSeconds, OnTimeout, this);
  }
  void Cancel() {
    if (source_ != 0) g_source_remove(source_);
    source_ = 0;
  }

 private:
  static gboolean OnTimeout(gpointer data) {
    auto* self = static_cast<HintExpiry*>(data);
    self->source_ = 0;
    self->hide_();
    return G_SOURCE_REMOVE;
  }

  std::function<void()> hide_;
  guint source_ = 0;
};

}  // namespace velmorant
