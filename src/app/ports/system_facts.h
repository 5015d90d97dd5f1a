#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace velmorant {

// A rectangle of the desktop in screen pixels. The primary screen starts at
// (0, 0) on Windows; on X11 it may sit right of or below another monitor.
struct ScreenRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t width = 0;
  int32_t height = 0;
  friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

// What the program asks of the system it runs on.
class SystemFacts {
 public:
  virtual ~SystemFacts() = default;
  // The system's major version number; empty when the query fails.
  virtual std::optional<int32_t> MajorVersion() = 0;
  // Loads the compositing window manager's query (on Windows, dwmapi.dll and
  // its DwmIsCompositionEnabled); true when the query can be asked.
  virtual bool LoadCompositionQuery() = 0;
  // Asks the loaded query; false when it was never loaded.
  virtual bool IsCompositionEnabled() = 0;
  virtual void UnloadCompositionQuery() = 0;
  // Whether the Direct2D back-end can draw here.
  virtual bool Direct2DSupported() = 0;
  // The primary monitor, in device pixels.
  virtual ScreenRect PrimaryScreen() = 0;
  // Where a clock with no stored place first goes: the primary monitor less
  // the panels the desktop keeps windows off. The clock is not one of the
  // windows a window manager places, so it keeps off them itself.
  virtual ScreenRect PrimaryWorkArea() { return PrimaryScreen(); }
  // The running program's full path.
  virtual std::u16string ProgramPath() = 0;
};

}  // namespace velmorant
