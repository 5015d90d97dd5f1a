#pragma once

#include <windows.h>

#include <exception>
#include <string_view>

namespace velmorant {

// Tells a developer about a failure the user is not shown: one line in the
// debugger's output, and on stderr when the program has one. `what` says what
// failed; the system's text for `error` follows it.
void ReportFailure(std::wstring_view what, DWORD error);
// The same for a failure that has no system error code.
void ReportProblem(std::wstring_view what);
void ReportException(std::wstring_view where, const char* what) noexcept;

// Runs a window or hook procedure's work so that no C++ exception crosses into
// Windows, whose frames cannot be unwound: the exception is reported, the
// message gets `fallback`, and the program carries on.
template <typename Work>
LRESULT Guarded(std::wstring_view where, LRESULT fallback, Work&& work) noexcept {
  try {
    return work();
  } catch (const std::exception& e) {
    ReportException(where, e.what());
  } catch (...) {
    ReportException(where, nullptr);
  }
  return fallback;
}

}  // namespace velmorant
