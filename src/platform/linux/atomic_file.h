#pragma once

#include <sys/types.h>
#include <time.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/linux/unique_fd.h"

namespace velmorant {

// The folder part of a file path: "." for a bare name, "/" for a file at the root.
std::string FolderOf(const std::string& path);

// Creates `folder` and any missing parents with mode 0700; folders that
// already exist are left as they are.
bool MakeFolders(const std::string& folder);

// Where `path` leads once symbolic links are followed, through chains and
// relative targets; the end need not exist. Nullopt, with errno set, for a
// loop or a link that cannot be read.
std::optional<std::string> FollowLinks(const std::string& path);

// What tells one state of a file from another: a write in place changes its
// size, times or both; a file renamed over it is another inode.
struct FileStamp {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};
  timespec changed{};  // also moves on chmod and rename
  mode_t mode = 0;
  friend bool operator==(const FileStamp& a, const FileStamp& b);
};

// Replaces the file at `path` so that a reader, or the next start after a
// crash or power cut, sees either the old content or the new one whole.
// Creates the folder if needed. When `path` is a symbolic link, the file it
// leads to is replaced, in that file's folder, and the link stays. On failure
// the old file is untouched and errno says why.
bool WriteFileAtomically(const std::string& path, std::string_view content, mode_t mode);

// Temporaries a killed save left beside the file are removed by the next
// save: those over a minute old, or all of them when the caller holds the
// lock that every save of that file takes.
enum class LeftoverTemporaries { kOldOnes, kAll };

// WriteFileAtomically, but only while the file is still the one `expected`
// describes (nullopt: while there is none): checked again just before the
// rename. Returns 0, EAGAIN when the file changed, or another errno. `path`
// must not be a symbolic link (give the file it leads to).
int ReplaceFileIfUnchanged(const std::string& path, std::string_view content, mode_t mode,
                           const std::optional<FileStamp>& expected,
                           LeftoverTemporaries leftovers);

// WriteFileAtomically with the content of the regular file at `from`, of any
// size.
bool CopyFileAtomically(const std::string& from, const std::string& to, mode_t mode);

struct FileHead {
  bool exists = false;  // something is at the path (a dangling link is nothing)
  int error = 0;        // errno when what is there could not be read
  std::string bytes;    // the first bytes of the file, at most the number asked for
  FileStamp stamp;      // of the file the bytes came from, when read
};

// Reads at most `max_bytes` of the file at `path`. Anything but a regular file
// is an error: EISDIR for a folder, EINVAL for a FIFO, socket or device. A
// file that another program writes while it is read is read again; one that
// keeps changing is the error EAGAIN.
FileHead ReadFileHead(const std::string& path, std::size_t max_bytes);

// Holds an advisory lock on a folder while it lives, so that programs of ours
// that save into the same folder take turns. Waits a little for another
// holder; without the lock (another program keeps it, or the folder cannot be
// opened) `held()` is false and the caller decides.
class FolderLock {
 public:
  explicit FolderLock(const std::string& folder);
  bool held() const { return fd_.valid(); }

 private:
  UniqueFd fd_;  // closing it releases the lock
};

}  // namespace velmorant
