#include "platform/linux/file_registry.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <utility>

#include "platform/linux/atomic_file.h"
#include "platform/linux/xdg_paths.h"

namespace velmorant {
namespace {

constexpr std::u16string_view kRoot = u"HKEY_CURRENT_USER\\";
constexpr mode_t kFileMode = 0600;
constexpr std::string_view kBadSuffix = ".bad";

// "\Software\X" as the file names it; nullopt for the root itself or a path
// that could not be written.
std::optional<std::u16string> PathInFile(std::u16string_view path) {
  if (path.starts_with(u'\\')) path.remove_prefix(1);
  if (path.empty()) return std::nullopt;
  std::u16string full(kRoot);
  full += path;
  if (!IsValidKeyPath(full)) return std::nullopt;
  return full;
}

}  // namespace

class FileRegistry::Key final : public RegistryKey {
 public:
  Key(FileRegistry& registry, std::u16string path, bool changed)
      : registry_(registry), path_(std::move(path)), changed_(changed) {
    ++registry_.open_keys_;
  }
  ~Key() override {
    --registry_.open_keys_;
    if (changed_) registry_.Save();
  }
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;

  RegistryRead<int32_t> ReadDword(std::u16string_view name) override {
    const RegData* data = Find(name);
    if (data == nullptr) return ValueAbsent{};
    if (const auto* dword = std::get_if<uint32_t>(data)) return static_cast<int32_t>(*dword);
    return ValueOfOtherType{};
  }

  RegistryRead<std::u16string> ReadString(std::u16string_view name) override {
    const RegData* data = Find(name);
    if (data == nullptr) return ValueAbsent{};
    const auto* text = std::get_if<std::u16string>(data);
    if (text == nullptr) return ValueOfOtherType{};
    // As a REG_SZ reads on Windows: up to its first NUL.
    return text->substr(0, text->find(u'\0'));
  }

  bool WriteDword(std::u16string_view name, int32_t value) override {
    return Write(name, static_cast<uint32_t>(value));
  }

  bool WriteString(std::u16string_view name, std::u16string_view value) override {
    return Write(name, std::u16string(value));
  }

 private:
  const RegData* Find(std::u16string_view name) const {
    return registry_.document_.Find(path_, name);
  }

  bool Write(std::u16string_view name, RegData data) {
    // A key deleted while this object was open stays deleted.
    if (!registry_.document_.KeyExists(path_)) return false;
    if (!registry_.document_.Set(path_, name, std::move(data))) return false;
    changed_ = true;
    return true;
  }

  FileRegistry& registry_;
  std::u16string path_;
  bool changed_;
};

FileRegistry::FileRegistry(std::string file_path) : file_path_(std::move(file_path)) {}

FileRegistry FileRegistry::FromEnvironment() {
  return FileRegistry(SettingsFilePath(ConfigHome()));
}

std::unique_ptr<RegistryKey> FileRegistry::OpenKey(std::u16string_view path) {
  std::optional<std::u16string> full = PathInFile(path);
  if (!full || file_path_.empty()) return nullptr;
  ReloadUnlessInUse();
  if (!document_.KeyExists(*full)) return nullptr;
  return std::make_unique<Key>(*this, std::move(*full), false);
}

std::unique_ptr<RegistryKey> FileRegistry::CreateKey(std::u16string_view path) {
  std::optional<std::u16string> full = PathInFile(path);
  if (!full || file_path_.empty() || !MakeFolders(FolderOf(file_path_))) return nullptr;
  ReloadUnlessInUse();
  const bool added = !document_.KeyExists(*full);
  if (added) document_.AddKey(*full);
  // A new key is written when its object goes, even with no values.
  return std::make_unique<Key>(*this, std::move(*full), added);
}

bool FileRegistry::DeleteKey(std::u16string_view path) {
  const std::optional<std::u16string> full = PathInFile(path);
  if (!full || file_path_.empty()) return false;
  ReloadUnlessInUse();
  return document_.DeleteKey(*full) && Save();
}

// Reading while a key object is alive would drop its unsaved changes. A file
// that cannot be read holds no keys, and a file that is not there none either.
void FileRegistry::ReloadUnlessInUse() {
  if (open_keys_ > 0) return;
  // One byte more than is read tells a file that is cut off.
  FileHead head = ReadFileHead(file_path_, kMaxRegFileBytes + 1);
  read_error_ = head.error;
  if (!head.exists || head.error != 0) {
    document_ = RegDocument();
    file_has_skipped_lines_ = false;
    return;
  }
  RegFileContent content = ParseRegFile(head.bytes);
  document_ = std::move(content.document);
  file_has_skipped_lines_ = content.skipped_lines > 0;
}

bool FileRegistry::Save() {
  if (read_error_ != 0) {
    ReportFailure("is not replaced, since it cannot be read", read_error_);
    return false;
  }
  if (file_has_skipped_lines_) {
    const std::string bad = file_path_ + std::string(kBadSuffix);
    if (CopyFileAtomically(file_path_, bad, kFileMode)) {
      std::fprintf(stderr,
                   "velmorant: %s had lines that could not be read; it is kept as it was in %s\n",
                   file_path_.c_str(), bad.c_str());
    } else if (const int error = errno; error != ENOENT) {
      ReportFailure("is not replaced, since it cannot be kept in " + bad, error);
      return false;
    }
    file_has_skipped_lines_ = false;
  }
  if (!WriteFileAtomically(file_path_, FormatRegFile(document_), kFileMode)) {
    ReportFailure("cannot be saved", errno);
    return false;
  }
  last_failure_.clear();
  return true;
}

// The same failure at the session's end and again at exit is told once.
void FileRegistry::ReportFailure(const std::string& what, int error) {
  std::string line =
      "velmorant: the settings file " + file_path_ + " " + what + ": " + std::strerror(error);
  if (line == last_failure_) return;
  std::fprintf(stderr, "%s\n", line.c_str());
  last_failure_ = std::move(line);
}

}  // namespace velmorant
