#include "platform/linux/file_registry.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <utility>

#include "platform/linux/atomic_file.h"
#include "platform/linux/reg_merge.h"
#include "platform/linux/xdg_paths.h"

namespace velmorant {
namespace {

constexpr std::u16string_view kRoot = u"HKEY_CURRENT_USER\\";
constexpr mode_t kFileMode = 0600;
constexpr std::string_view kBadSuffix = ".bad";
// Each try that finds the file changed by another program since it was read
// reads and merges again.
constexpr int kSaveTries = 5;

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
  // A key opened to write is saved when it goes, changed or not: the save
  // takes in what another program saved meanwhile (and writes only when this
  // program has something to add), so that what is read after it is what
  // the file holds.
  Key(FileRegistry& registry, std::u16string path, bool to_write)
      : registry_(registry), path_(std::move(path)), to_write_(to_write) {}
  ~Key() override {
    if (to_write_ || changed_) registry_.Save();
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
  bool to_write_;
  bool changed_ = false;
};

FileRegistry::FileRegistry(std::string file_path) : file_path_(std::move(file_path)) {}

FileRegistry FileRegistry::FromEnvironment() {
  return FileRegistry(SettingsFilePath(ConfigHome()));
}

std::unique_ptr<RegistryKey> FileRegistry::OpenKey(std::u16string_view path) {
  std::optional<std::u16string> full = PathInFile(path);
  if (!full || file_path_.empty()) return nullptr;
  LoadOnce();
  if (!document_.KeyExists(*full)) return nullptr;
  return std::make_unique<Key>(*this, std::move(*full), false);
}

std::unique_ptr<RegistryKey> FileRegistry::CreateKey(std::u16string_view path) {
  std::optional<std::u16string> full = PathInFile(path);
  if (!full || file_path_.empty()) return nullptr;
  if (!MakeFolders(FolderOf(file_path_))) {
    ReportFailure("cannot be saved, since its folder cannot be made", errno);
    return nullptr;
  }
  LoadOnce();
  if (!document_.KeyExists(*full)) document_.AddKey(*full);
  // A new key is written when its object goes, even with no values.
  return std::make_unique<Key>(*this, std::move(*full), true);
}

bool FileRegistry::DeleteKey(std::u16string_view path) {
  const std::optional<std::u16string> full = PathInFile(path);
  if (!full || file_path_.empty()) return false;
  LoadOnce();
  return document_.DeleteKey(*full) && Save();
}

// Read once: reading again later would take another program's values for
// ones this program had read, and its own unchanged values would then be
// saved over them. A file that cannot be read holds no keys, and a file that
// is not there none either.
void FileRegistry::LoadOnce() {
  if (loaded_) return;
  loaded_ = true;
  // One byte more than is read tells a file that is cut off.
  FileHead head = ReadFileHead(file_path_, kMaxRegFileBytes + 1);
  load_error_ = head.error;
  if (load_error_ != 0) {
    Tell("velmorant: the settings file " + file_path_ + " cannot be read (" +
         std::strerror(load_error_) + "); the clock starts with its defaults, which are not "
         "saved over the file's");
    return;
  }
  if (!head.exists) return;
  RegFileContent content = ParseRegFile(head.bytes);
  if (content.cut) {
    Tell("velmorant: the settings file " + file_path_ +
         " is larger than the clock reads; it reads the start only, and before it next saves, "
         "keeps the file as it was in " + file_path_ + std::string(kBadSuffix));
  }
  base_ = content.document;
  document_ = std::move(content.document);
}

bool FileRegistry::Save() {
  const std::optional<std::string> target = FollowLinks(file_path_);
  if (!target) {
    ReportFailure("cannot be saved", errno);
    return false;
  }
  if (!MakeFolders(FolderOf(*target))) {
    ReportFailure("cannot be saved, since its folder cannot be made", errno);
    return false;
  }
  // Without the lock (a folder we may not lock, a holder that does not let
  // go) the check before the rename still keeps another writer's file.
  const FolderLock lock(FolderOf(*target));
  for (int attempt = 0; attempt < kSaveTries; ++attempt) {
    const SaveStep step = SaveTo(*target, lock.held());
    if (step != SaveStep::kFileChanged) return step == SaveStep::kSaved;
  }
  ReportFailure("is not saved, since another program keeps changing it", EAGAIN);
  return false;
}

// One read, merge and replace of the file `target`, the file the settings
// path leads to.
FileRegistry::SaveStep FileRegistry::SaveTo(const std::string& target, bool folder_locked) {
  const FileHead disk = ReadFileHead(target, kMaxRegFileBytes + 1);
  if (disk.error == EAGAIN) return SaveStep::kFileChanged;
  if (disk.error != 0) {
    ReportFailure("is not replaced, since it cannot be read", disk.error);
    return SaveStep::kFailed;
  }
  // A user pins settings by taking away their own write permission.
  if (disk.exists && (disk.stamp.mode & S_IWUSR) == 0) {
    Tell("velmorant: the settings file " + file_path_ +
         " is read-only; it is left as it is, and the settings of this run are not saved");
    return SaveStep::kFailed;
  }
  const RegFileContent theirs = disk.exists ? ParseRegFile(disk.bytes) : RegFileContent{};
  RegMerge merge = MergeRegDocuments(base_, document_, theirs.document);
  const std::string bytes = FormatRegFile(merge.document);
  if (bytes.size() > kMaxRegFileBytes) {
    Tell("velmorant: the settings file " + file_path_ + " is not saved: it would be " +
         std::to_string(bytes.size()) + " bytes, more than the " +
         std::to_string(kMaxRegFileBytes) + " that are read back; it is left as it is");
    return SaveStep::kFailed;
  }
  // Nothing of this program's to add: writing would only risk putting another
  // program's half-written file in place for good, or reformat a file edited
  // by hand.
  if (disk.exists && (bytes == disk.bytes || merge.document.Keys() == theirs.document.Keys())) {
    base_ = std::move(document_);
    document_ = std::move(merge.document);
    TellMerge(merge.conflicts);
    return SaveStep::kSaved;
  }
  if (theirs.skipped_lines > 0) {
    const std::string bad = file_path_ + std::string(kBadSuffix);
    if (CopyFileAtomically(target, bad, kFileMode)) {
      std::fprintf(stderr,
                   "velmorant: %s had lines that could not be read; it is kept as it was in %s\n",
                   file_path_.c_str(), bad.c_str());
    } else if (const int error = errno; error != ENOENT) {
      ReportFailure("is not replaced, since it cannot be kept in " + bad, error);
      return SaveStep::kFailed;
    }
  }
  std::optional<FileStamp> expected;
  if (disk.exists) expected = disk.stamp;
  // The user's own choice of permissions stays; a new file is private.
  const mode_t mode = disk.exists ? (disk.stamp.mode & 0777) : kFileMode;
  const int error =
      ReplaceFileIfUnchanged(target, bytes, mode, expected,
                             folder_locked ? LeftoverTemporaries::kAll
                                           : LeftoverTemporaries::kOldOnes);
  if (error == EAGAIN) return SaveStep::kFileChanged;
  if (error != 0) {
    ReportFailure("cannot be saved", error);
    return SaveStep::kFailed;
  }
  // What this program holds now is what it saved: the next save changes only
  // what changes after this one.
  base_ = std::move(document_);
  document_ = std::move(merge.document);
  TellMerge(merge.conflicts);
  return SaveStep::kSaved;
}

void FileRegistry::TellMerge(std::size_t conflicts) {
  if (load_error_ != 0) {
    Tell("velmorant: the settings file " + file_path_ +
         " could not be read when the clock started; the settings it holds now are kept, "
         "and only those it lacks are added");
  } else if (conflicts > 0) {
    Tell("velmorant: " + std::to_string(conflicts) + " settings in " + file_path_ +
         " were changed by another program while the clock ran; their new values are kept");
  }
}

void FileRegistry::ReportFailure(const std::string& what, int error) {
  Tell("velmorant: the settings file " + file_path_ + " " + what + ": " + std::strerror(error));
}

// The same line at the session's end and again at exit is told once.
void FileRegistry::Tell(std::string line) {
  if (line == last_told_) return;
  std::fprintf(stderr, "%s\n", line.c_str());
  last_told_ = std::move(line);
}

}  // namespace velmorant
