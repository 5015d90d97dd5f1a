#pragma once

#include <windows.h>
// After windows.h, which it needs.
#include <uxtheme.h>

#include <string_view>

#include "platform/win32/win32_handles.h"
#include "platform/win32/win32_text.h"

namespace velmorant::win32_dialog {

// Text with a glow behind it, drawn by the visual styles so that it keeps
// its alpha on a sheet of glass. The functions came with Vista and are
// looked up at run time.
class GlassText {
 public:
  explicit GlassText(HWND window);
  ~GlassText();
  GlassText(const GlassText&) = delete;
  GlassText& operator=(const GlassText&) = delete;

  bool Ready() const { return theme_ != nullptr && draw_ != nullptr; }
  // Draws into a 32-bit bitmap selected into dc; false if it could not.
  bool Draw(HDC dc, std::wstring_view text, RECT area, COLORREF color, int glow_size,
            DWORD format) const;

 private:
  UniqueModule uxtheme_;
  decltype(&CloseThemeData) close_ = nullptr;
  decltype(&DrawThemeTextEx) draw_ = nullptr;
  HTHEME theme_ = nullptr;
};

}  // namespace velmorant::win32_dialog
