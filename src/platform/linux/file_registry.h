#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "app/ports/registry.h"
#include "platform/linux/reg_file.h"

namespace velmorant {

// The current user's keys kept in one registry export file, read once, when
// the first key is opened. Changes stay in memory until the key object that
// made them goes, or until DeleteKey, and are then saved.
//
// A save merges: it reads the file as it is now and applies to it only what
// this program changed since its read (the merge's rules are in reg_merge.h),
// so that a key or value another program wrote meanwhile is kept, and a file
// that could not be read at first, or was read while another program was
// writing it, gives nothing of this program's defaults over what it holds.
// Programs of ours that save into the same folder take turns under a lock on
// the folder; against any other writer, the file is replaced only if it is
// still the one that was merged, else it is read and merged again.
//
// Nothing the file held is lost to a save: a file with lines that could not be
// read is first copied to the same path with ".bad" added; a file that is
// there but cannot be read, or that its owner made read-only, is never
// replaced; nor is a file written that could not be read back whole. Each of
// these, a failed save, and a merge that kept another program's changes over
// this program's, is told in one line on standard error.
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
  bool LoadFailed() const override { return load_error_ != 0; }

  const std::string& file_path() const { return file_path_; }

 private:
  class Key;

  enum class SaveStep { kSaved, kFailed, kFileChanged };

  void LoadOnce();
  bool Save();
  SaveStep SaveTo(const std::string& target, bool folder_locked);
  void TellMerge(std::size_t conflicts);
  void ReportFailure(const std::string& what, int error);
  void Tell(std::string line);

  std::string file_path_;
  bool loaded_ = false;
  int load_error_ = 0;     // why the file could not be read when it was loaded; 0 when it was
  RegDocument base_;       // what this program's state rests on: the file as read, then as saved
  RegDocument document_;   // base_ with the changes made through key objects since
  std::string last_told_;  // the same line at the session's end and again at exit is told once
};

}  // namespace velmorant
