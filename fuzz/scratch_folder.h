#pragma once

// A private folder for one fuzzing process, emptied before each input and
// removed when the process ends.

#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace velmorant {

class ScratchFolder {
 public:
  ScratchFolder() {
    RemoveThoseOfEndedProcesses();
    std::string pattern =
        Root() + "/" + std::string(kPrefix) + std::to_string(getpid()) + "-XXXXXX";
    if (mkdtemp(pattern.data()) != nullptr) {
      path_ = pattern;
    } else {
      std::perror("velmorant fuzz: cannot make a scratch folder");
      std::abort();
    }
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::string& path() const { return path_; }

  // What the last input left: the file, its ".bad" copy, temporaries, locks.
  void Empty() const {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(path_, error)) {
      std::filesystem::remove_all(entry.path(), error);
    }
  }

 private:
  static constexpr std::string_view kPrefix = "velmorant-fuzz-";

  // A crash ends the process without its destructors; the next run tidies up.
  static void RemoveThoseOfEndedProcesses() {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(Root(), error)) {
      const std::string name = entry.path().filename().string();
      if (!name.starts_with(kPrefix)) continue;
      const long pid = std::strtol(name.c_str() + kPrefix.size(), nullptr, 10);
      if (pid > 0 && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) {
        std::filesystem::remove_all(entry.path(), error);
      }
    }
  }

  // Every save syncs the file and its folder; on tmpfs that costs nothing,
  // on a disk it would set the pace of the fuzzer.
  static std::string Root() {
    if (access("/dev/shm", W_OK | X_OK) == 0) return "/dev/shm";
    std::error_code error;
    const std::filesystem::path temp = std::filesystem::temp_directory_path(error);
    return error ? "/tmp" : temp.string();
  }

  std::string path_;
};

}  // namespace velmorant
