#pragma once

#include <string>

namespace velmorant {

// An xdg-activation token a tray host hands over before it passes on a
// click (Plasma does, on Wayland): while it is held, the window the click
// presents comes forward with it, where the compositor would refuse a token
// of the clock's own, asked for with no input event of its own. Held for that
// one click only: GTK uses a token it is given once and, for a stale one that
// the compositor refuses, would not ask for a fresh one. Does nothing on
// other window systems, or with no token.
class ActivationTokenForClick {
 public:
  explicit ActivationTokenForClick(const std::string& token);
  ~ActivationTokenForClick();
  ActivationTokenForClick(const ActivationTokenForClick&) = delete;
  ActivationTokenForClick& operator=(const ActivationTokenForClick&) = delete;

 private:
  bool held_ = false;
};

}  // namespace velmorant
