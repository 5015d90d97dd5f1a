/*
 * Watches one folder with inotify and tells whether an entry named localtime or timezone was among
 * the events. A failure in the constructor leaves fd_ at -1. Consume reads until the queue is
 * empty, so that one call answers for a whole burst.
 */
#include "platform/linux/zone_change_watch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cstring>
#include <string_view>

namespace velmorant {

ZoneChangeWatch::ZoneChangeWatch(const std::string& folder) {
  fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd_ < 0) return;
  constexpr uint32_t kEvents = IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE | IN_DELETE;
  if (inotify_add_watch(fd_, folder.c_str(), kEvents | IN_ONLYDIR) < 0) {
    close(fd_);
    fd_ = -1;
  }
}

ZoneChangeWatch::~ZoneChangeWatch() {
  if (fd_ >= 0) close(fd_);
}

bool ZoneChangeWatch::Consume() {
  bool changed = false;
  alignas(inotify_event) char buffer[4096];
  for (;;) {
    const ssize_t got = read(fd_, buffer, sizeof buffer);
    if (got <= 0) break;
    for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= got;) {
      inotify_event event;
      std::memcpy(&event, buffer + at, sizeof event);
      // The name is padded with nulls up to event.len, so its real end must be looked for; a
      // length of 0 gives an empty name.
      const std::string_view name(buffer + at + sizeof event,
                                  strnlen(buffer + at + sizeof event, event.len));
      if (name == "localtime" || name == "timezone") changed = true;
      at += static_cast<ssize_t>(sizeof event + event.len);
    }
  }
  return changed;
}

}  // namespace velmorant
