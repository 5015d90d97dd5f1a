#pragma once

#include <string>

namespace velmorant {

// Learns of changes to the system's time zone: the files /etc/localtime and
// /etc/timezone replaced or rewritten, watched with inotify on their folder
// (tools replace the link rather than write through it).
class ZoneChangeWatch {
 public:
  explicit ZoneChangeWatch(const std::string& folder = "/etc");
  ~ZoneChangeWatch();
  ZoneChangeWatch(const ZoneChangeWatch&) = delete;
  ZoneChangeWatch& operator=(const ZoneChangeWatch&) = delete;

  // -1 when the folder cannot be watched.
  int Fd() const { return fd_; }
  // Call when Fd() is readable: true when a zone file changed.
  bool Consume();

 private:
  int fd_ = -1;
};

}  // namespace velmorant
