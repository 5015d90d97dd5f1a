#pragma once

namespace velmorant {

// The buttons a desktop reports to the clock's pointer and tray handlers.
enum class MouseButton { Left, Right, Middle };

}  // namespace velmorant
