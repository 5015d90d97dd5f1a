/*
 * Reads, writes and deletes settings through the Win32 registry functions. Win32Registry turns a
 * path into a subkey of its root and hands out a Win32RegistryKey, which owns the opened handle
 * and keeps the path for its messages. Reads sort the returned status into a value, an absent
 * value or one of another type, while both writes pass theirs through Written. Failures reach the
 * caller as a null key, false or ValueOfOtherType.
 */
#include "platform/win32/win32_registry.h"

#include <vector>

#include "platform/win32/win32_diagnostics.h"
#include "platform/win32/win32_text.h"

namespace velmorant {

std::wstring SubKeyPath(std::u16string_view path) {
  while (!path.empty() && path.front() == u'\\') path.remove_prefix(1);
  return Wide(path);
}

namespace {

// The registry functions return their error code rather than setting the last error, so the status
// itself is passed on.
void ReportKeyFailure(const wchar_t* verb, const std::wstring& path, LONG status) {
  ReportFailure(std::wstring(verb) + L" " + path, static_cast<DWORD>(status));
}

}  // namespace

void Win32RegistryKey::ReportReadFailure(std::u16string_view name, LONG status) const {
  ReportFailure(L"could not read \"" + Wide(name) + L"\" in " + path_, static_cast<DWORD>(status));
}

bool Win32RegistryKey::Written(std::u16string_view name, LONG status) const {
  if (status == ERROR_SUCCESS) return true;
  ReportFailure(L"could not write \"" + Wide(name) + L"\" in " + path_, static_cast<DWORD>(status));
  return false;
}

RegistryRead<int32_t> Win32RegistryKey::ReadDword(std::u16string_view name) {
  DWORD type = 0;
  DWORD value = 0;
  DWORD size = sizeof(value);
  const LONG status = ::RegQueryValueExW(key_.Get(), Wide(name).c_str(), nullptr, &type,
                                         reinterpret_cast<BYTE*>(&value), &size);
  if (status == ERROR_FILE_NOT_FOUND) return ValueAbsent{};
  // The buffer holds four bytes, so a longer value, such as most strings, ends in ERROR_MORE_DATA;
  // a value of another type that fits succeeds and is told by its type alone.
  if (status == ERROR_MORE_DATA || (status == ERROR_SUCCESS && type != REG_DWORD)) {
    return ValueOfOtherType{};
  }
  if (status != ERROR_SUCCESS) {
    ReportReadFailure(name, status);
    return ValueOfOtherType{};
  }
  // The registry does not check a value's length against its type, so a REG_DWORD can hold fewer
  // than four bytes.
  if (size != sizeof(value)) return ValueOfOtherType{};
  return static_cast<int32_t>(value);
}

RegistryRead<std::u16string> Win32RegistryKey::ReadString(std::u16string_view name) {
  const std::wstring value_name = Wide(name);
  // Room for 32 code units, so a short string needs one call.
  std::vector<BYTE> data(64);
  for (;;) {
    DWORD type = 0;
    DWORD size = static_cast<DWORD>(data.size());
    const LONG status =
        ::RegQueryValueExW(key_.Get(), value_name.c_str(), nullptr, &type, data.data(), &size);
    if (status == ERROR_FILE_NOT_FOUND) return ValueAbsent{};
    if (status == ERROR_MORE_DATA) {
      // After ERROR_MORE_DATA, size holds the bytes needed: a 100-byte value gets a buffer of 102.
      data.resize(size + 2u);  // the value may grow between two calls
      continue;
    }
    if (status != ERROR_SUCCESS) {
      ReportReadFailure(name, status);
      return ValueOfOtherType{};
    }
    // Both string kinds are text; a "%PATH%" in an expandable one is not
    // expanded, as no setting holds one.
    if (type != REG_SZ && type != REG_EXPAND_SZ) return ValueOfOtherType{};
    // Whole characters only, up to the first NUL if there is one.
    const size_t units = size / sizeof(char16_t);
    std::u16string text(units, u'\0');
    for (size_t i = 0; i < units; ++i) {
      // Low byte first: 0x41, 0x00 gives u'A'. A size of 5 makes two units, and the fifth byte is
      // dropped.
      text[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
    }
    // The stored size normally counts the terminating NUL, which would otherwise stay in the text.
    if (const size_t nul = text.find(u'\0'); nul != std::u16string::npos) text.resize(nul);
    return text;
  }
}

bool Win32RegistryKey::WriteDword(std::u16string_view name, int32_t value) {
  const DWORD data = static_cast<DWORD>(value);
  return Written(name, ::RegSetValueExW(key_.Get(), Wide(name).c_str(), 0, REG_DWORD,
                                        reinterpret_cast<const BYTE*>(&data), sizeof(data)));
}

bool Win32RegistryKey::WriteString(std::u16string_view name, std::u16string_view value) {
  const std::wstring data = Wide(value);  // c_str() carries the terminating NUL
  // The size is in bytes and must count the NUL: "AB" takes (2 + 1) * 2 = 6.
  const DWORD bytes = static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t));
  return Written(name, ::RegSetValueExW(key_.Get(), Wide(name).c_str(), 0, REG_SZ,
                                        reinterpret_cast<const BYTE*>(data.c_str()), bytes));
}

std::unique_ptr<RegistryKey> Win32Registry::OpenKey(std::u16string_view path) {
  const std::wstring sub_key = SubKeyPath(path);
  HKEY key = nullptr;
  const LONG status = ::RegOpenKeyExW(root_, sub_key.c_str(), 0, KEY_READ, &key);
  if (status != ERROR_SUCCESS) {
    // A missing key is the first start, not a failure.
    if (status != ERROR_FILE_NOT_FOUND) ReportKeyFailure(L"could not open", sub_key, status);
    return nullptr;
  }
  return std::make_unique<Win32RegistryKey>(UniqueKey(key), sub_key);
}

std::unique_ptr<RegistryKey> Win32Registry::CreateKey(std::u16string_view path) {
  const std::wstring sub_key = SubKeyPath(path);
  HKEY key = nullptr;
  // Opens the key if it exists, otherwise creates it along with any missing parents.
  const LONG status = ::RegCreateKeyExW(root_, sub_key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                        KEY_READ | KEY_WRITE, nullptr, &key, nullptr);
  if (status != ERROR_SUCCESS) {
    ReportKeyFailure(L"could not open for writing", sub_key, status);
    return nullptr;
  }
  return std::make_unique<Win32RegistryKey>(UniqueKey(key), sub_key);
}

bool Win32Registry::DeleteKey(std::u16string_view path) {
  const std::wstring sub_key = SubKeyPath(path);
  // Removes the key with all its subkeys and values. Unlike in OpenKey, a missing key counts as a
  // failure and is reported.
  const LONG status = ::RegDeleteTreeW(root_, sub_key.c_str());
  if (status == ERROR_SUCCESS) return true;
  ReportKeyFailure(L"could not delete", sub_key, status);
  return false;
}

}  // namespace velmorant
