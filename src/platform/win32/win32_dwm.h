#pragma once

#include <windows.h>

#include <dwmapi.h>

#include "platform/win32/win32_handles.h"

namespace velmorant {

// dwmapi.dll and the two calls this program makes of it, looked up at run
// time: the library is missing before Vista. A library that would not load
// answers "no composition" and extends no glass.
class DwmLibrary {
 public:
  DwmLibrary();
  DwmLibrary(const DwmLibrary&) = delete;
  DwmLibrary& operator=(const DwmLibrary&) = delete;

  bool Loaded() const { return is_composition_enabled_ != nullptr; }
  // False also when the query fails.
  bool IsCompositionEnabled() const;
  bool ExtendFrameIntoClientArea(HWND window, const MARGINS& margins) const;

 private:
  UniqueModule library_;
  decltype(&::DwmIsCompositionEnabled) is_composition_enabled_ = nullptr;
  decltype(&::DwmExtendFrameIntoClientArea) extend_frame_ = nullptr;
};

}  // namespace velmorant
