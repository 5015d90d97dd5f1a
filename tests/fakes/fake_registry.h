#pragma once

// An in-memory registry and start-at-log-on entry. Key paths and value
// names are case-insensitive (ASCII), as on Windows; the write log keeps
// them as the caller spelt them.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "app/ports/auto_start_entry.h"
#include "app/ports/registry.h"

namespace velmorant {

class FakeRegistry : public Registry {
 public:
  using Value = std::variant<int32_t, std::u16string>;  // REG_DWORD or REG_SZ

  struct Write {
    std::u16string path;
    std::u16string name;
    Value value;
    friend bool operator==(const Write&, const Write&) = default;
  };

  // Writes through RegistryKey that took effect, in order. Arranging values
  // with SetDword/SetString does not count as a write.
  std::vector<Write> write_log;
  // DeleteKey calls that removed a key.
  std::vector<std::u16string> deleted_keys;

  // Injected failures. fail_write_number counts every write attempt through
  // RegistryKey, from 1; 0 fails none.
  int fail_write_number = 0;
  std::u16string fail_writes_of;   // value name whose writes fail; empty fails none
  std::u16string fail_create_key;  // path for which CreateKey returns null; empty fails none
  int write_attempts = 0;

  // Arranging and inspecting; setting a value creates its key.
  void AddKey(std::u16string_view path) { keys_[Fold(path)]; }
  void SetDword(std::u16string_view path, std::u16string_view name, int32_t value) {
    keys_[Fold(path)][Fold(name)] = value;
  }
  void SetString(std::u16string_view path, std::u16string_view name, std::u16string_view value) {
    keys_[Fold(path)][Fold(name)] = std::u16string(value);
  }
  void RemoveValue(std::u16string_view path, std::u16string_view name) {
    if (const auto key = keys_.find(Fold(path)); key != keys_.end()) key->second.erase(Fold(name));
  }
  bool KeyExists(std::u16string_view path) const { return keys_.contains(Fold(path)); }
  std::optional<Value> Get(std::u16string_view path, std::u16string_view name) const {
    const auto key = keys_.find(Fold(path));
    if (key == keys_.end()) return std::nullopt;
    const auto value = key->second.find(Fold(name));
    if (value == key->second.end()) return std::nullopt;
    return value->second;
  }
  std::optional<int32_t> Dword(std::u16string_view path, std::u16string_view name) const {
    return As<int32_t>(Get(path, name));
  }
  std::optional<std::u16string> String(std::u16string_view path, std::u16string_view name) const {
    return As<std::u16string>(Get(path, name));
  }
  // Key objects handed out and not yet released.
  int open_keys() const { return open_keys_; }

  // Registry
  std::unique_ptr<RegistryKey> OpenKey(std::u16string_view path) override {
    if (!KeyExists(path)) return nullptr;
    return std::make_unique<Key>(*this, path);
  }
  std::unique_ptr<RegistryKey> CreateKey(std::u16string_view path) override {
    if (!fail_create_key.empty() && Fold(path) == Fold(fail_create_key)) return nullptr;
    AddKey(path);
    return std::make_unique<Key>(*this, path);
  }
  // Removes the key and every path below it. Stricter than Windows, it
  // refuses while a key object on that branch is still open, so callers
  // must release their key first.
  bool DeleteKey(std::u16string_view path) override {
    const std::u16string folded = Fold(path);
    for (const auto& [open_path, count] : open_by_path_) {
      if (count > 0 && IsAtOrBelow(open_path, folded)) return false;
    }
    if (!keys_.contains(folded)) return false;
    std::erase_if(keys_, [&](const auto& key) { return IsAtOrBelow(key.first, folded); });
    deleted_keys.emplace_back(path);
    return true;
  }

 private:
  using Values = std::map<std::u16string, Value>;

  class Key : public RegistryKey {
   public:
    Key(FakeRegistry& registry, std::u16string_view path)
        : registry_(registry), path_(path), folded_(Fold(path)) {
      ++registry_.open_keys_;
      ++registry_.open_by_path_[folded_];
    }
    ~Key() override {
      --registry_.open_keys_;
      --registry_.open_by_path_[folded_];
    }
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;

    RegistryRead<int32_t> ReadDword(std::u16string_view name) override {
      return Read<int32_t>(name);
    }
    RegistryRead<std::u16string> ReadString(std::u16string_view name) override {
      return Read<std::u16string>(name);
    }
    bool WriteDword(std::u16string_view name, int32_t value) override {
      return registry_.Store(path_, name, value);
    }
    bool WriteString(std::u16string_view name, std::u16string_view value) override {
      return registry_.Store(path_, name, std::u16string(value));
    }

   private:
    template <typename T>
    RegistryRead<T> Read(std::u16string_view name) {
      const std::optional<Value> value = registry_.Get(path_, name);
      if (!value) return ValueAbsent{};
      if (const T* typed = std::get_if<T>(&*value)) return *typed;
      return ValueOfOtherType{};
    }

    FakeRegistry& registry_;
    std::u16string path_;
    std::u16string folded_;
  };

  static std::u16string Fold(std::u16string_view text) {
    std::u16string folded(text);
    for (char16_t& c : folded) {
      if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    }
    return folded;
  }
  static bool IsAtOrBelow(std::u16string_view path, std::u16string_view key) {
    return path == key ||
           (path.starts_with(key) && path.size() > key.size() && path[key.size()] == u'\\');
  }
  template <typename T>
  static std::optional<T> As(const std::optional<Value>& value) {
    if (!value) return std::nullopt;
    if (const T* typed = std::get_if<T>(&*value)) return *typed;
    return std::nullopt;
  }

  bool Store(std::u16string_view path, std::u16string_view name, Value value) {
    ++write_attempts;
    if (write_attempts == fail_write_number) return false;
    if (!fail_writes_of.empty() && Fold(name) == Fold(fail_writes_of)) return false;
    const auto key = keys_.find(Fold(path));
    if (key == keys_.end()) return false;  // deleted under an open key object
    key->second[Fold(name)] = value;
    write_log.push_back({std::u16string(path), std::u16string(name), std::move(value)});
    return true;
  }

  std::map<std::u16string, Values> keys_;
  std::map<std::u16string, int> open_by_path_;
  int open_keys_ = 0;
};

// The start-at-log-on entry: `command` is present while the entry exists.
struct FakeAutoStart : AutoStartEntry {
  std::optional<std::u16string> command;
  bool fail = false;  // Set and Remove fail and change nothing
  int calls = 0;

  bool Set(std::u16string_view new_command) override {
    ++calls;
    if (fail) return false;
    command = std::u16string(new_command);
    return true;
  }
  bool Remove() override {
    ++calls;
    if (fail) return false;
    command.reset();
    return true;
  }
};

}  // namespace velmorant
