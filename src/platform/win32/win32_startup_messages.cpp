/*
 * Shows an error text in a Win32 message box, blocking the caller until the user closes it.
 */
#include "platform/win32/win32_startup_messages.h"

#include <windows.h>

#include "platform/win32/win32_text.h"

namespace velmorant {

void Win32StartupMessages::ShowError(std::u16string_view caption, std::u16string_view text) {
  ::MessageBoxW(::GetDesktopWindow(), Wide(text).c_str(), Wide(caption).c_str(),
                MB_ICONERROR | MB_TOPMOST);
}

}  // namespace velmorant
