#pragma once

#include <memory>

#include "app/ports/system_facts.h"
#include "platform/win32/win32_dwm.h"

namespace velmorant {

class Win32SystemFacts final : public SystemFacts {
 public:
  std::optional<int32_t> MajorVersion() override;
  bool LoadCompositionQuery() override;
  bool IsCompositionEnabled() override;
  void UnloadCompositionQuery() override;
  bool Direct2DSupported() override;
  ScreenRect PrimaryScreen() override;
  std::u16string ProgramPath() override;

 private:
  std::unique_ptr<DwmLibrary> dwm_;
};

// Whether this process runs under Wine, whose ntdll says so by name.
bool RunsUnderWine();

// The full path of the running program; long paths grow the buffer.
std::u16string ModulePath(HMODULE module);

}  // namespace velmorant
