// The process's console on Windows.
#include <windows.h>

#include "platform/console.h"

namespace platform {

void ReleaseConsoleMadeForThisProcess() {
    DWORD processes[2];
    // Only this process on the console: the system opened it for this start.
    if (GetConsoleProcessList(processes, 2) == 1) FreeConsole();
}

}  // namespace platform
