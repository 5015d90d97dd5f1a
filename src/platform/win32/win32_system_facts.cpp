/*
 * Answers questions about the system and the running program through Win32 calls. Most answers are
 * fetched afresh on each call; the composition query instead depends on dwm_, so it says false
 * before LoadCompositionQuery has succeeded and after UnloadCompositionQuery.
 */
#include "platform/win32/win32_system_facts.h"

#include <vector>

#include "platform/win32/win32_direct2d.h"
#include "platform/win32/win32_text.h"

namespace velmorant {

std::optional<int32_t> Win32SystemFacts::MajorVersion() {
  // The size field names the record's layout; 276 bytes is OSVERSIONINFOW.
  OSVERSIONINFOW info{};
  static_assert(sizeof(info) == 276);
  info.dwOSVersionInfoSize = sizeof(info);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  // The answer depends on the program's manifest: without declared support for Windows 10, the
  // major version there is 6.
  if (!::GetVersionExW(&info)) return std::nullopt;
#pragma GCC diagnostic pop
  return static_cast<int32_t>(info.dwMajorVersion);
}

bool Win32SystemFacts::LoadCompositionQuery() {
  dwm_ = std::make_unique<DwmLibrary>();
  // A library that failed to load is dropped at once, so a non-null dwm_ means a loaded one.
  if (!dwm_->Loaded()) dwm_.reset();
  return dwm_ != nullptr;
}

bool Win32SystemFacts::IsCompositionEnabled() {
  return dwm_ != nullptr && dwm_->IsCompositionEnabled();
}

void Win32SystemFacts::UnloadCompositionQuery() {
  dwm_.reset();
}

bool Win32SystemFacts::Direct2DSupported() {
  return Win32Direct2D::Supported();
}

ScreenRect Win32SystemFacts::PrimaryScreen() {
  return {0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
}

std::u16string Win32SystemFacts::ProgramPath() {
  return ModulePath(nullptr);
}

std::u16string ModulePath(HMODULE module) {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD length =
        ::GetModuleFileNameW(module, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return {};
    // A truncated path returns the buffer's full size, so only a smaller length proves it whole:
    // 260 of 260 tries again with 520.
    if (length < buffer.size()) return FromWide({buffer.data(), length});
    if (buffer.size() >= 32768) return {};  // longer than any Windows path
    buffer.resize(buffer.size() * 2);
  }
}

bool RunsUnderWine() {
  const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

}  // namespace velmorant
