#pragma once

#include <windows.h>

#include <utility>

namespace velmorant {

// One owned handle, closed by Close when the holder goes. Null holds
// nothing: every handle held here comes from a call that fails with null.
// Calls that fail with INVALID_HANDLE_VALUE instead (CreateFileW and its
// kind) would need a holder of their own.
template <typename Handle, auto Close>
class UniqueHandle {
 public:
  UniqueHandle() = default;
  explicit UniqueHandle(Handle handle) : handle_(handle) {}
  ~UniqueHandle() { Reset(); }
  UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.Release()) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;

  Handle Get() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }
  Handle Release() { return std::exchange(handle_, nullptr); }
  void Reset(Handle handle = nullptr) {
    if (handle_ != nullptr) Close(handle_);
    handle_ = handle;
  }

 private:
  Handle handle_ = nullptr;
};

namespace handles {
inline void CloseKernel(HANDLE h) {
  ::CloseHandle(h);
}
inline void CloseKey(HKEY h) {
  ::RegCloseKey(h);
}
inline void DeleteDc(HDC h) {
  ::DeleteDC(h);
}
// Not DeleteBitmap: <windowsx.h> makes that a macro.
inline void DeleteGdiBitmap(HBITMAP h) {
  ::DeleteObject(h);
}
inline void DeleteGdiObject(HGDIOBJ h) {
  ::DeleteObject(h);
}
inline void DestroyMenuHandle(HMENU h) {
  ::DestroyMenu(h);
}
inline void DestroyIconHandle(HICON h) {
  ::DestroyIcon(h);
}
inline void DestroyWindowHandle(HWND h) {
  ::DestroyWindow(h);
}
inline void UnloadModule(HMODULE h) {
  ::FreeLibrary(h);
}
inline void RemoveHook(HHOOK h) {
  ::UnhookWindowsHookEx(h);
}
}  // namespace handles

using UniqueKernelHandle = UniqueHandle<HANDLE, handles::CloseKernel>;
using UniqueKey = UniqueHandle<HKEY, handles::CloseKey>;
using UniqueDc = UniqueHandle<HDC, handles::DeleteDc>;
using UniqueBitmap = UniqueHandle<HBITMAP, handles::DeleteGdiBitmap>;
using UniqueMenu = UniqueHandle<HMENU, handles::DestroyMenuHandle>;
using UniqueIcon = UniqueHandle<HICON, handles::DestroyIconHandle>;
using UniqueWindow = UniqueHandle<HWND, handles::DestroyWindowHandle>;
using UniqueModule = UniqueHandle<HMODULE, handles::UnloadModule>;
using UniqueFont = UniqueHandle<HFONT, handles::DeleteGdiObject>;
using UniqueBrush = UniqueHandle<HBRUSH, handles::DeleteGdiObject>;
using UniqueHook = UniqueHandle<HHOOK, handles::RemoveHook>;

// A function that older systems lack, looked up at run time; null when
// absent. Pointer is decltype(&TheFunction), so the types are the header's.
template <typename Pointer>
Pointer LookUp(HMODULE module, const char* name) {
  if (module == nullptr) return nullptr;
  // Through void(*)(): the one function-pointer cast that is not a warning.
  return reinterpret_cast<Pointer>(reinterpret_cast<void (*)()>(::GetProcAddress(module, name)));
}

// Keeps an object selected into a DC and puts the previous one back.
class SelectedObject {
 public:
  SelectedObject(HDC dc, HGDIOBJ object) : dc_(dc), previous_(::SelectObject(dc, object)) {}
  ~SelectedObject() {
    if (previous_ != nullptr && previous_ != HGDI_ERROR) ::SelectObject(dc_, previous_);
  }
  SelectedObject(const SelectedObject&) = delete;
  SelectedObject& operator=(const SelectedObject&) = delete;
  bool Ok() const { return previous_ != nullptr && previous_ != HGDI_ERROR; }

 private:
  HDC dc_;
  HGDIOBJ previous_;
};

// A device context of the whole screen, for measuring.
class ScreenDc {
 public:
  ScreenDc() : dc_(::GetDC(nullptr)) {}
  ~ScreenDc() {
    if (dc_ != nullptr) ::ReleaseDC(nullptr, dc_);
  }
  ScreenDc(const ScreenDc&) = delete;
  ScreenDc& operator=(const ScreenDc&) = delete;
  HDC Get() const { return dc_; }

 private:
  HDC dc_;
};

// BeginPaint and EndPaint for one WM_PAINT.
class PaintScope {
 public:
  explicit PaintScope(HWND window) : window_(window), dc_(::BeginPaint(window, &paint_)) {}
  ~PaintScope() { ::EndPaint(window_, &paint_); }
  PaintScope(const PaintScope&) = delete;
  PaintScope& operator=(const PaintScope&) = delete;
  HDC Dc() const { return dc_; }

 private:
  HWND window_;
  PAINTSTRUCT paint_{};
  HDC dc_;
};

}  // namespace velmorant
