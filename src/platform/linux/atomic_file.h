#pragma once

#include <sys/types.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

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

// Replaces the file at `path` so that a reader, or the next start after a
// crash or power cut, sees either the old content or the new one whole.
// Creates the folder if needed. When `path` is a symbolic link, the file it
// leads to is replaced, in that file's folder, and the link stays. On failure
// the old file is untouched and errno says why.
bool WriteFileAtomically(const std::string& path, std::string_view content, mode_t mode);

// WriteFileAtomically with the content of the regular file at `from`, of any
// size.
bool CopyFileAtomically(const std::string& from, const std::string& to, mode_t mode);

struct FileHead {
  bool exists = false;  // something is at the path (a dangling link is nothing)
  int error = 0;        // errno when what is there could not be read
  std::string bytes;    // the first bytes of the file, at most the number asked for
};

// Reads at most `max_bytes` of the file at `path`. Anything but a regular file
// is an error: EISDIR for a folder, EINVAL for a FIFO, socket or device.
FileHead ReadFileHead(const std::string& path, std::size_t max_bytes);

}  // namespace velmorant
