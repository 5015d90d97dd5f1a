#pragma once

#include <string>

namespace velmorant {

// The running program's full path, read once, at the first call (make it at
// start-up); empty when the system does not say.
const std::string& ExecutablePath();

// The program's path from what /proc/self/exe reads, without the mark the
// kernel adds once the file was replaced or removed.
std::string ProgramPathFromLink(std::string link);

}  // namespace velmorant
