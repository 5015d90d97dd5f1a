#pragma once

#include <gtk/gtk.h>

namespace velmorant {

// Keeps an X11 toplevel out of the window manager's window switcher
// (Alt+Tab), as skip-taskbar keeps it off the task bar, whenever it is mapped.
void KeepOutOfWindowSwitcher(GtkWidget* window);

// Asks the window manager to activate an X11 toplevel as a pager or a task
// bar does, for the user: the clock's dialogs come forward from a click on
// the tray icon, which reaches the clock over D-Bus with no time of its own,
// and KWin's focus-stealing prevention would only mark them as wanting
// attention. Does nothing on other window systems.
void ActivateForUser(GtkWindow* window);

}  // namespace velmorant
