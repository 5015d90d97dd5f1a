#include "platform/win32/win32_registry.h"

#include <vector>

#include "platform/win32/win32_text.h"

namespace velmorant {

std::wstring SubKeyPath(std::u16string_view path) {
  while (!path.empty() && path.front() == u'\\') path.remove_prefix(1);
  return Wide(path);
}

RegistryRead<int32_t> Win32RegistryKey::ReadDword(std::u16string_view name) {
  DWORD type = 0;
  DWORD value = 0;
  DWORD size = sizeof(value);
  const LONG status = ::RegQueryValueExW(key_.Get(), Wide(name).c_str(), nullptr, &type,
                                         reinterpret_cast<BYTE*>(&value), &size);
  if (status == ERROR_FILE_NOT_FOUND) return ValueAbsent{};
  if (status == ERROR_MORE_DATA || (status == ERROR_SUCCESS && type != REG_DWORD)) {
    return ValueOfOtherType{};
  }
  if (status != ERROR_SUCCESS || size != sizeof(value)) return ValueOfOtherType{};
  return static_cast<int32_t>(value);
}

RegistryRead<std::u16string> Win32RegistryKey::ReadString(std::u16string_view name) {
  const std::wstring value_name = Wide(name);
  std::vector<BYTE> data(64);
  for (;;) {
    DWORD type = 0;
    DWORD size = static_cast<DWORD>(data.size());
    const LONG status =
        ::RegQueryValueExW(key_.Get(), value_name.c_str(), nullptr, &type, data.data(), &size);
    if (status == ERROR_FILE_NOT_FOUND) return ValueAbsent{};
    if (status == ERROR_MORE_DATA) {
      data.resize(size + 2u);  // the value may grow between two calls
      continue;
    }
    if (status != ERROR_SUCCESS || type != REG_SZ) return ValueOfOtherType{};
    // Whole characters only, up to the first NUL if there is one.
    const size_t units = size / sizeof(char16_t);
    std::u16string text(units, u'\0');
    for (size_t i = 0; i < units; ++i) {
      text[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
    }
    if (const size_t nul = text.find(u'\0'); nul != std::u16string::npos) text.resize(nul);
    return text;
  }
}

bool Win32RegistryKey::WriteDword(std::u16string_view name, int32_t value) {
  const DWORD data = static_cast<DWORD>(value);
  return ::RegSetValueExW(key_.Get(), Wide(name).c_str(), 0, REG_DWORD,
                          reinterpret_cast<const BYTE*>(&data), sizeof(data)) == ERROR_SUCCESS;
}

bool Win32RegistryKey::WriteString(std::u16string_view name, std::u16string_view value) {
  const std::wstring data = Wide(value);  // c_str() carries the terminating NUL
  const DWORD bytes = static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t));
  return ::RegSetValueExW(key_.Get(), Wide(name).c_str(), 0, REG_SZ,
                          reinterpret_cast<const BYTE*>(data.c_str()), bytes) == ERROR_SUCCESS;
}

std::unique_ptr<RegistryKey> Win32Registry::OpenKey(std::u16string_view path) {
  HKEY key = nullptr;
  if (::RegOpenKeyExW(root_, SubKeyPath(path).c_str(), 0, KEY_READ | KEY_WRITE, &key) !=
      ERROR_SUCCESS) {
    return nullptr;
  }
  return std::make_unique<Win32RegistryKey>(UniqueKey(key));
}

std::unique_ptr<RegistryKey> Win32Registry::CreateKey(std::u16string_view path) {
  HKEY key = nullptr;
  if (::RegCreateKeyExW(root_, SubKeyPath(path).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_READ | KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS) {
    return nullptr;
  }
  return std::make_unique<Win32RegistryKey>(UniqueKey(key));
}

bool Win32Registry::DeleteKey(std::u16string_view path) {
  return ::RegDeleteTreeW(root_, SubKeyPath(path).c_str()) == ERROR_SUCCESS;
}

}  // namespace velmorant
