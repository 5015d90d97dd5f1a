#pragma once

#include <functional>

namespace velmorant {

// When the X server goes away (the session ends without asking its clients
// to quit) Xlib ends the program from its I/O error handler. This runs
// `save` first, then ends the program with code 0. `save` must not touch the
// display.
void SaveBeforeDisplayLoss(std::function<void()> save);

}  // namespace velmorant
