/*
 * Builds one line of text per failure and sends it to the debugger, and also to stderr as UTF-8
 * when the process has such a handle. The reporting functions differ only in how they word the
 * line; they share the emitter and keep no state between calls. ReportException is called from the
 * handlers inside Guarded, so it swallows whatever its own string building throws and falls back
 * to a fixed literal.
 */
#include "platform/win32/win32_diagnostics.h"

#include <cstdio>
#include <string>

namespace velmorant {
namespace {

// An error code the system has no text for gives a length of 0 and so an empty result; the caller
// prints the number as well. The trailing line break and full stop go because more text follows on
// the same line: "Access is denied.\r\n" becomes "Access is denied".
std::wstring SystemText(DWORD error) {
  wchar_t text[256] = {};
  const DWORD length =
      ::FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
                       0, text, static_cast<DWORD>(std::size(text)), nullptr);
  std::wstring result(text, length);
  while (!result.empty() && (result.back() == L'\n' || result.back() == L'\r' ||
                             result.back() == L' ' || result.back() == L'.')) {
    result.pop_back();
  }
  return result;
}

std::string Utf8(const std::wstring& text) {
  // The first call only measures. The length is passed explicitly, so no terminator is counted,
  // and empty text ends as an empty string.
  const int bytes = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                          nullptr, 0, nullptr, nullptr);
  std::string result(static_cast<size_t>(bytes > 0 ? bytes : 0), '\0');
  if (bytes > 0) {
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(),
                          bytes, nullptr, nullptr);
  }
  return result;
}

bool HasStderr() {
  const HANDLE handle = ::GetStdHandle(STD_ERROR_HANDLE);
  return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}

void Emit(const std::wstring& line) {
  ::OutputDebugStringW(line.c_str());
  if (HasStderr()) {
    std::fputs(Utf8(line).c_str(), stderr);
    std::fflush(stderr);
  }
}

}  // namespace

void ReportFailure(std::wstring_view what, DWORD error) {
  Emit(L"velmorant: " + std::wstring(what) + L": " + SystemText(error) + L" (error " +
       std::to_wstring(error) + L")\n");
}

void ReportProblem(std::wstring_view what) {
  Emit(L"velmorant: " + std::wstring(what) + L"\n");
}

void ReportException(std::wstring_view where, const char* what) noexcept {
  try {
    std::wstring line = L"velmorant: an exception in " + std::wstring(where) + L": ";
    if (what == nullptr) {
      line += L"of an unknown kind";
    } else {
      const std::string text(what);
      line += std::wstring(text.begin(), text.end());  // what() is ASCII in practice
    }
    Emit(line + L", carrying on\n");
  } catch (...) {
    ::OutputDebugStringW(L"velmorant: an exception, and no memory to describe it\n");
  }
}

}  // namespace velmorant
