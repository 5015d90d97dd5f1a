#pragma once

#include <glib.h>

#include <array>
#include <functional>

namespace velmorant {

// SIGTERM, SIGHUP and SIGINT, caught from the first moment of the program,
// before there is a window a session manager could see and end, and handled
// on the main loop. While the clock runs its handler saves and quits; before
// it runs, and after, there is nothing to save and the program simply ends.
class GtkSessionSignals {
 public:
  GtkSessionSignals();
  ~GtkSessionSignals();
  GtkSessionSignals(const GtkSessionSignals&) = delete;
  GtkSessionSignals& operator=(const GtkSessionSignals&) = delete;

  // An empty handler gives back the plain ending.
  void SetHandler(std::function<void()> handler) { handler_ = std::move(handler); }

 private:
  static gboolean OnSignal(gpointer self);

  std::function<void()> handler_;
  std::array<guint, 3> sources_{};
};

}  // namespace velmorant
