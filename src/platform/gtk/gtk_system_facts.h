#pragma once

#include <gdk/gdk.h>

#include "app/ports/system_facts.h"

namespace velmorant {

// The monitor the clock lives on: GDK's primary, else the first (Wayland
// names no primary output); null when there is none.
GdkMonitor* PrimaryMonitor(GdkDisplay* display);

// The Linux desktop's answers: always new enough, composition as the screen
// reports it, both drawing back-ends available (both draw with cairo).
class GtkSystemFacts final : public SystemFacts {
 public:
  // Takes the program's path now, before an upgrade can replace the file.
  GtkSystemFacts();
  std::optional<int32_t> MajorVersion() override { return 10; }
  bool LoadCompositionQuery() override { return true; }
  bool IsCompositionEnabled() override;
  void UnloadCompositionQuery() override {}
  bool Direct2DSupported() override { return true; }
  ScreenRect PrimaryScreen() override;
  ScreenRect PrimaryWorkArea() override;
  std::u16string ProgramPath() override;
};

}  // namespace velmorant
