#include "platform/win32/win32_auto_start.h"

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
  if (open == ERROR_FILE_NOT_FOUND) return true;
  if (open != ERROR_SUCCESS) return false;
  const UniqueKey key(opened);
  const LONG status = ::RegDeleteValueW(key.Get(), Wide(kRunValueName).c_str());
  return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
}

}  // namespace velmorant
