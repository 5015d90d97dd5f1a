#pragma once

#include <functional>

namespace velmorant {

// When the display goes away (the session ends without asking its clients to
// quit, or the compositor dies), the toolkit ends the program at once: Xlib
// from its I/O error handler, GDK's Wayland backend with _exit(1) when its
// connection breaks. This runs `save` first, then ends the program with code
// 0. `save` must not touch the display. Null stops watching.
void SaveBeforeDisplayLoss(std::function<void()> save);

// For code that finds the connection broken before the toolkit does: saves
// as above and ends the program.
[[noreturn]] void DisplayLost();

}  // namespace velmorant
