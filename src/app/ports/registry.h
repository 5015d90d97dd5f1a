#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

namespace velmorant {

// A value read from the registry: absent, present with another type, or the
// value itself.
struct ValueAbsent {};
struct ValueOfOtherType {};
template <typename T>
using RegistryRead = std::variant<ValueAbsent, ValueOfOtherType, T>;

// An open key; closed when the object goes.
class RegistryKey {
 public:
  virtual ~RegistryKey() = default;
  virtual RegistryRead<int32_t> ReadDword(std::u16string_view name) = 0;  // REG_DWORD
  virtual RegistryRead<std::u16string> ReadString(std::u16string_view name) = 0;  // REG_SZ
  virtual bool WriteDword(std::u16string_view name, int32_t value) = 0;
  virtual bool WriteString(std::u16string_view name, std::u16string_view value) = 0;
};

// The current user's keys (HKEY_CURRENT_USER on Windows). Paths are written
// as the registry writes them, "\Software\...".
class Registry {
 public:
  virtual ~Registry() = default;
  // Null when the key does not exist or cannot be opened.
  virtual std::unique_ptr<RegistryKey> OpenKey(std::u16string_view path) = 0;
  // Opens the key, creating it and its parents if needed; null on failure.
  virtual std::unique_ptr<RegistryKey> CreateKey(std::u16string_view path) = 0;
  // Deletes the key with all its subkeys.
  virtual bool DeleteKey(std::u16string_view path) = 0;
  // True when the stored keys were there but could not be read, so that what
  // was loaded from them is defaults, not what the user set.
  virtual bool LoadFailed() const { return false; }
};

}  // namespace velmorant
