/*
 * Writes or deletes one value under the Run key below root_. Set goes through Win32Registry, while
 * Remove opens the key itself, asking only for the right to set values, and counts an absent key
 * or value as success.
 */
#include "platform/win32/win32_auto_start.h"

#include "platform/win32/win32_diagnostics.h"
#include "platform/win32/win32_registry.h"
#include "platform/win32/win32_text.h"

namespace velmorant {

bool Win32AutoStart::Set(std::u16string_view command) {
  Win32Registry registry(root_);
  const std::unique_ptr<RegistryKey> key = registry.CreateKey(kRunKeyPath);
  return key && key->WriteString(kRunValueName, command);
}

bool Win32AutoStart::Remove() {
  HKEY opened = nullptr;
  const LONG open =
      ::RegOpenKeyExW(root_, SubKeyPath(kRunKeyPath).c_str(), 0, KEY_SET_VALUE, &opened);
  // Without the key there is no value to delete, so none is created just to remove it.
  if (open == ERROR_FILE_NOT_FOUND) return true;
  if (open != ERROR_SUCCESS) {
    ReportFailure(L"could not open the Run key to end starting with Windows",
                  static_cast<DWORD>(open));
    return false;
  }
  const UniqueKey key(opened);
  const LONG status = ::RegDeleteValueW(key.Get(), Wide(kRunValueName).c_str());
  if (status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND) return true;
  ReportFailure(L"could not delete the Run value", static_cast<DWORD>(status));
  return false;
}

}  // namespace velmorant
