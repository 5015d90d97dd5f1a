#pragma once

#include <windows.h>

#include <string>

#include "platform/win32/win32_handles.h"

namespace velmorant::testing {

// A key of its own under HKEY_CURRENT_USER for one test, deleted with
// everything below it when the test ends.
class ScratchKey {
 public:
  ScratchKey() {
    static int counter = 0;
    path_ = L"Software\\VelmorantTests\\" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
            std::to_wstring(++counter);
    HKEY key = nullptr;
    ::RegCreateKeyExW(HKEY_CURRENT_USER, path_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                      &key, nullptr);
    key_.Reset(key);
  }
  ~ScratchKey() {
    key_.Reset();
    ::RegDeleteTreeW(HKEY_CURRENT_USER, path_.c_str());
  }
  ScratchKey(const ScratchKey&) = delete;
  ScratchKey& operator=(const ScratchKey&) = delete;

  HKEY Get() const { return key_.Get(); }
  // Under HKEY_CURRENT_USER, without a leading backslash.
  const std::wstring& Path() const { return path_; }

 private:
  std::wstring path_;
  UniqueKey key_;
};

}  // namespace velmorant::testing
