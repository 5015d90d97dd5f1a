/*
 * Finds two desktop composition functions by name on construction and wraps them as bool calls.
 * Both methods test their pointer first, so an absent function gives false.
 */
#include "platform/win32/win32_dwm.h"

namespace velmorant {

DwmLibrary::DwmLibrary() : library_(::LoadLibraryW(L"dwmapi.dll")) {
  is_composition_enabled_ =
      LookUp<decltype(&::DwmIsCompositionEnabled)>(library_.Get(), "DwmIsCompositionEnabled");
  extend_frame_ = LookUp<decltype(&::DwmExtendFrameIntoClientArea)>(
      library_.Get(), "DwmExtendFrameIntoClientArea");
}

bool DwmLibrary::IsCompositionEnabled() const {
  BOOL enabled = FALSE;
  // Success of the call is not enough, as the answer itself comes back in enabled.
  return is_composition_enabled_ != nullptr && SUCCEEDED(is_composition_enabled_(&enabled)) &&
         enabled != FALSE;
}

bool DwmLibrary::ExtendFrameIntoClientArea(HWND window, const MARGINS& margins) const {
  return extend_frame_ != nullptr && SUCCEEDED(extend_frame_(window, &margins));
}

}  // namespace velmorant
