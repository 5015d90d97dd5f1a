#pragma once

#include <string>

namespace velmorant {

// The running program's full path; empty when the system does not say.
std::string ExecutablePath();

}  // namespace velmorant
