#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velmorant {

enum class WindowSystem { X11, Wayland };

// "x11" or "wayland"; nullopt for anything else.
std::optional<WindowSystem> ParseWindowSystem(std::string_view name);

// The window system the clock runs on, or why it cannot float on this desktop.
struct BackendChoice {
  std::optional<WindowSystem> system;
  std::string refusal;  // one line, when `system` is empty
};

// Decides before GTK starts: a Wayland compositor that offers the layer shell
// first, else an X display (Xwayland included). `forced` skips the preference
// but still refuses a system that is not there.
BackendChoice ChooseWindowSystem(std::optional<WindowSystem> forced);

// Tells GDK the choice and keeps it for the clock window to read; once, before
// gtk_init.
void UseWindowSystem(WindowSystem system);
WindowSystem ChosenWindowSystem();

}  // namespace velmorant
