#pragma once

#include <windows.h>

#include <string_view>

namespace velmorant {

// Tells a developer about a failure the user is not shown: one line in the
// debugger's output, and on stderr when the program has one. `what` says what
// failed; the system's text for `error` follows it.
void ReportFailure(std::wstring_view what, DWORD error);

}  // namespace velmorant
