// The clock on Windows. It takes no arguments.
#include <windows.h>

#include "app/program_start.h"
#include "platform/win32/win32_clock_app.h"
#include "platform/win32/win32_diagnostics.h"
#include "platform/win32/win32_instance_lock.h"
#include "platform/win32/win32_startup_messages.h"
#include "platform/win32/win32_system_facts.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  // Exceptions from a window procedure are caught there; this catches what
  // start-up and shutdown throw, so that none reaches Windows.
  return static_cast<int>(velmorant::Guarded(L"the program", 1, [&]() -> LRESULT {
    velmorant::Win32SystemFacts system;
    velmorant::Win32InstanceLock lock;
    velmorant::Win32StartupMessages messages;
    return velmorant::RunProgram(system, lock, messages,
                                 [&] { velmorant::RunWin32Clock(instance, system); });
  }));
}
