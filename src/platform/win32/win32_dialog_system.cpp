/*
 * Answers the dialogs' questions about density, frame size, fonts, icons and glass. Functions that
 * some Windows systems lack are looked up at run time, with an older call as the fallback. Each
 * such pointer is a function-local static: the first call looks it up, and later calls reuse the
 * result, even a null one.
 */
#include "platform/win32/win32_dialog_system.h"

#include <commctrl.h>

#include "platform/win32/win32_dwm.h"
#include "platform/win32/win32_handles.h"
#include "platform/win32/win32_text.h"

namespace velmorant::win32_dialog {
namespace {

// Takes no reference, so there is nothing to free; user32 is already loaded through the direct
// calls made here.
HMODULE User32() {
  return GetModuleHandleW(L"user32.dll");
}

// comctl32 has it from version 6 on, which only a manifest brings.
UniqueIcon LoadScaledDown(HINSTANCE module, const wchar_t* name, int32_t pixels) {
  static auto* const scale_down = LookUp<decltype(&LoadIconWithScaleDown)>(
      GetModuleHandleW(L"comctl32.dll"), "LoadIconWithScaleDown");
  HICON icon = nullptr;
  // A failed scaling falls through to LoadImageW, just as a missing function does.
  if (scale_down != nullptr && SUCCEEDED(scale_down(module, name, pixels, pixels, &icon))) {
    return UniqueIcon(icon);
  }
  // Without LR_SHARED the icon is a private copy, which UniqueIcon may destroy.
  return UniqueIcon(static_cast<HICON>(LoadImageW(module, name, IMAGE_ICON, pixels, pixels, 0)));
}

int32_t IconMetric(int metric, int32_t pixels_per_inch) {
  static auto* const for_dpi =
      LookUp<decltype(&GetSystemMetricsForDpi)>(User32(), "GetSystemMetricsForDpi");
  // Without it the process knows at most the system's density, which is
  // then every window's.
  return for_dpi != nullptr ? for_dpi(metric, static_cast<UINT>(pixels_per_inch))
                            : GetSystemMetrics(metric);
}

}  // namespace

int32_t WindowPixelsPerInch(HWND window) {
  static auto* const for_window = LookUp<decltype(&GetDpiForWindow)>(User32(), "GetDpiForWindow");
  if (for_window != nullptr && window != nullptr) {
    const UINT dpi = for_window(window);
    // Zero means the window handle was not valid; the screen's density is then used, and 96 if
    // that fails too.
    if (dpi > 0) return static_cast<int32_t>(dpi);
  }
  const ScreenDc screen;
  const int dpi = screen.Get() != nullptr ? GetDeviceCaps(screen.Get(), LOGPIXELSY) : 0;
  return dpi > 0 ? dpi : USER_DEFAULT_SCREEN_DPI;
}

// The adjusted rectangle starts at negative coordinates, so the size is a difference. With 3-pixel
// borders and a 23-pixel caption, a 200 x 100 client gives {-3, -26, 203, 103}, which is 206 x
// 129.
SIZE WindowSizeForClient(int32_t client_width, int32_t client_height, DWORD style, DWORD ex_style,
                         int32_t pixels_per_inch) {
  static auto* const for_dpi =
      LookUp<decltype(&AdjustWindowRectExForDpi)>(User32(), "AdjustWindowRectExForDpi");
  RECT rect{0, 0, client_width, client_height};
  const bool adjusted =
      for_dpi != nullptr
          ? for_dpi(&rect, style, FALSE, ex_style, static_cast<UINT>(pixels_per_inch)) != FALSE
          : AdjustWindowRectEx(&rect, style, FALSE, ex_style) != FALSE;
  // On failure the bare client size is returned, which leaves no room for a frame.
  if (!adjusted) rect = RECT{0, 0, client_width, client_height};
  return SIZE{rect.right - rect.left, rect.bottom - rect.top};
}

UniqueFont MakeFont(std::u16string_view family, int32_t character_height) {
  LOGFONTW font{};
  // A negative height asks for character height; a positive one would mean the whole cell.
  font.lfHeight = -character_height;
  font.lfWeight = FW_NORMAL;
  font.lfCharSet = DEFAULT_CHARSET;
  font.lfQuality = CLEARTYPE_QUALITY;
  // At most 31 characters are copied, and copy adds no terminator: the zeroed structure supplies
  // it.
  Wide(family.substr(0, LF_FACESIZE - 1)).copy(font.lfFaceName, LF_FACESIZE - 1);
  return UniqueFont(CreateFontIndirectW(&font));
}

bool ExtendGlassOverClient(HWND window) {
  // Margins of -1 stand for the entire window, without a border.
  const MARGINS sheet{-1, -1, -1, -1};
  return DwmLibrary().ExtendFrameIntoClientArea(window, sheet);
}

// The loader keeps the pointer, not the text, so a name given as a string must outlive it.
IconLoader ResourceIcon(HINSTANCE module, const wchar_t* name) {
  return [module, name](int32_t pixels) { return LoadScaledDown(module, name, pixels); };
}

int32_t BigIconSize(int32_t pixels_per_inch) {
  return IconMetric(SM_CXICON, pixels_per_inch);
}

int32_t SmallIconSize(int32_t pixels_per_inch) {
  return IconMetric(SM_CXSMICON, pixels_per_inch);
}

}  // namespace velmorant::win32_dialog
