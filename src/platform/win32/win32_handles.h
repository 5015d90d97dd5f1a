#pragma once

#include <windows.h>

#include <utility>

namespace velmorant {

// One owned handle, closed by Close when the holder goes. Null (or the
// invalid value a Win32 call gives) holds nothing.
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
inline void DeleteBitmap(HBITMAP h) {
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
}  // namespace handles

using UniqueKernelHandle = UniqueHandle<HANDLE, handles::CloseKernel>;
using UniqueKey = UniqueHandle<HKEY, handles::CloseKey>;
using UniqueDc = UniqueHandle<HDC, handles::DeleteDc>;
using UniqueBitmap = UniqueHandle<HBITMAP, handles::DeleteBitmap>;
using UniqueMenu = UniqueHandle<HMENU, handles::DestroyMenuHandle>;
using UniqueIcon = UniqueHandle<HICON, handles::DestroyIconHandle>;
using UniqueWindow = UniqueHandle<HWND, handles::DestroyWindowHandle>;
using UniqueModule = UniqueHandle<HMODULE, handles::UnloadModule>;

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

}  // namespace velmorant
