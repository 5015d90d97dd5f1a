/*
 * Looks up three theme functions at run time and opens a theme for the window; if a function is
 * missing or the theme does not open, Draw returns false and the caller has to manage without the
 * glow.
 */
#include "platform/win32/win32_dialog_glass.h"

namespace velmorant::win32_dialog {

GlassText::GlassText(HWND window) : uxtheme_(LoadLibraryW(L"uxtheme.dll")) {
  auto* const open = LookUp<decltype(&OpenThemeData)>(uxtheme_.Get(), "OpenThemeData");
  close_ = LookUp<decltype(&CloseThemeData)>(uxtheme_.Get(), "CloseThemeData");
  draw_ = LookUp<decltype(&DrawThemeTextEx)>(uxtheme_.Get(), "DrawThemeTextEx");
  if (open == nullptr || close_ == nullptr || draw_ == nullptr) return;
  theme_ = open(window, L"CompositedWindow::Window");
}

GlassText::~GlassText() {
  // The theme is closed in the body because uxtheme_ unloads the library afterwards, as a member,
  // and close_ points into it.
  if (theme_ != nullptr) close_(theme_);
}

bool GlassText::Draw(HDC dc, std::wstring_view text, RECT area, COLORREF color, int glow_size,
                     DWORD format) const {
  if (!Ready()) return false;
  DTTOPTS options{};
  options.dwSize = sizeof options;
  options.dwFlags = DTT_COMPOSITED | DTT_TEXTCOLOR | DTT_GLOWSIZE;
  options.crText = color;
  options.iGlowSize = glow_size;
  return SUCCEEDED(
      draw_(theme_, dc, 0, 0, text.data(), static_cast<int>(text.size()), format, &area, &options));
}

}  // namespace velmorant::win32_dialog
