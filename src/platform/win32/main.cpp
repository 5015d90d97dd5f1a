// The clock on Windows. It takes no arguments.
#include <windows.h>

#include "app/program_start.h"
#include "platform/win32/win32_clock_app.h"
#include "platform/win32/win32_instance_lock.h"
#include "platform/win32/win32_startup_messages.h"
#include "platform/win32/win32_system_facts.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  velmorant::Win32SystemFacts system;
  velmorant::Win32InstanceLock lock;
  velmorant::Win32StartupMessages messages;
  return velmorant::RunProgram(system, lock, messages,
                               [&] { velmorant::RunWin32Clock(instance, system); });
}
