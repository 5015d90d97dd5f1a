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

// Replaces the file at `path` so that a reader, or the next start after a
// crash or power cut, sees either the old content or the new one whole.
// Creates the folder if needed. On failure the old file is untouched.
bool WriteFileAtomically(const std::string& path, std::string_view content, mode_t mode);

// The content of a regular file of at most `max_bytes`; nullopt when the file
// is absent, unreadable, not a regular file or larger than that.
std::optional<std::string> ReadSmallFile(const std::string& path, std::size_t max_bytes);

}  // namespace velmorant
