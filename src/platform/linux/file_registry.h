#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "app/ports/registry.h"
#include "platform/linux/reg_file.h"

namespace velmorant {

// The current user's keys kept in one registry export file. The file is read
// again whenever a key is opened while no other key object is alive, so an
// edit made between runs is seen. Changes stay in memory until the key object
// that made them goes, or until DeleteKey, and then replace the file whole
// (the file a symbolic link leads to, when it is one).
//
// Nothing the file held is lost to a save: a file with lines that could not be
// read is first copied to the same path with ".bad" added, and a file that is
// there but cannot be read is never replaced. Each of these, and a failed
// save, is told in one line on standard error.
// The registry must outlive the key objects it hands out.
class FileRegistry final : public Registry {
 public:
  // An empty `file_path` leaves nowhere to keep keys: nothing opens.
  explicit FileRegistry(std::string file_path);
  FileRegistry(const FileRegistry&) = delete;
  FileRegistry& operator=(const FileRegistry&) = delete;

  // The settings file in the user's configuration folder.
  static FileRegistry FromEnvironment();

  std::unique_ptr<RegistryKey> OpenKey(std::u16string_view path) override;
  std::unique_ptr<RegistryKey> CreateKey(std::u16string_view path) override;
  bool DeleteKey(std::u16string_view path) override;

  const std::string& file_path() const { return file_path_; }

 private:
  class Key;

  void ReloadUnlessInUse();
  bool Save();
  void ReportFailure(const std::string& what, int error);

  std::string file_path_;
  RegDocument document_;
  int open_keys_ = 0;
  bool file_has_skipped_lines_ = false;  // as last read
  int read_error_ = 0;                   // why the file last could not be read; 0 when it was
  std::string last_failure_;             // told once, not at every save
};

}  // namespace velmorant
