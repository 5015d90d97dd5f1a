#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/win32/win32_handles.h"
#include "platform/win32/win32_text.h"

namespace velmorant::win32_dialog {

// The density of the screen the window is on; the system's when the system
// cannot tell per window.
int32_t WindowPixelsPerInch(HWND window);

// The outer size of a window with this client area, frame and caption at the density.
SIZE WindowSizeForClient(int32_t client_width, int32_t client_height, DWORD style, DWORD ex_style,
                         int32_t pixels_per_inch);

// A regular font of the family whose characters are this many pixels high
// (the cell less its internal leading). The system picks a near family
// where this one is missing.
UniqueFont MakeFont(std::u16string_view family, int32_t character_height);

// Loads one of the program's icons at a size in pixels; null when it cannot.
using IconLoader = std::function<UniqueIcon(int32_t pixels)>;

// An icon resource of the module (a name, or an id made with
// MAKEINTRESOURCE), loaded at each size it is asked for from its nearest
// image: scaled down from a larger one where the system can.
IconLoader ResourceIcon(HINSTANCE module, const wchar_t* name);

// The sizes the shell draws a window's big and small icons at the density.
int32_t BigIconSize(int32_t pixels_per_inch);
int32_t SmallIconSize(int32_t pixels_per_inch);

// Makes the whole client area a sheet of glass. False where the window
// manager cannot (no composition, or a system without it).
bool ExtendGlassOverClient(HWND window);

}  // namespace velmorant::win32_dialog
