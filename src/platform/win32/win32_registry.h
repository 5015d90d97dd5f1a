#pragma once

#include <windows.h>

#include <string>

#include "app/ports/registry.h"
#include "platform/win32/win32_handles.h"

namespace velmorant {

// An open key of the real registry. A read or write that fails for any reason
// but an absent value or a value of another type is reported with the key's
// path (see ReportFailure).
class Win32RegistryKey final : public RegistryKey {
 public:
  Win32RegistryKey(UniqueKey key, std::wstring path)
      : key_(std::move(key)), path_(std::move(path)) {}

  RegistryRead<int32_t> ReadDword(std::u16string_view name) override;
  // A REG_SZ without its terminating NUL, or of an odd byte length, reads as
  // the whole characters it holds, up to the first NUL.
  RegistryRead<std::u16string> ReadString(std::u16string_view name) override;
  bool WriteDword(std::u16string_view name, int32_t value) override;
  bool WriteString(std::u16string_view name, std::u16string_view value) override;

 private:
  void ReportReadFailure(std::u16string_view name, LONG status) const;
  bool Written(std::u16string_view name, LONG status) const;

  UniqueKey key_;
  std::wstring path_;
};

// Keys under one root, HKEY_CURRENT_USER for the program; tests may give
// another open key to work under.
class Win32Registry final : public Registry {
 public:
  explicit Win32Registry(HKEY root = HKEY_CURRENT_USER) : root_(root) {}

  // Asks for read access only, so a key the user may read but not change is
  // still read; writes through it fail.
  std::unique_ptr<RegistryKey> OpenKey(std::u16string_view path) override;
  std::unique_ptr<RegistryKey> CreateKey(std::u16string_view path) override;
  bool DeleteKey(std::u16string_view path) override;

 private:
  HKEY root_;
};

// "\Software\..." as the registry functions take it: no leading backslash.
std::wstring SubKeyPath(std::u16string_view path);

}  // namespace velmorant
