#pragma once

#include <gtk/gtk.h>

namespace velmorant {

// Keeps an X11 toplevel out of the window manager's window switcher
// (Alt+Tab), as skip-taskbar keeps it off the task bar, whenever it is mapped.
void KeepOutOfWindowSwitcher(GtkWidget* window);

}  // namespace velmorant
