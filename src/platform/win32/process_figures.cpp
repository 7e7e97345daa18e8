// The process figures on Windows: the working set, the creation time and the handle count.
#include "platform/process_figures.h"

#include <windows.h>
// After windows.h, whose types it uses.
#include <psapi.h>

namespace platform {

ProcessFigures ReadProcessFigures() {
    ProcessFigures figures;
    HANDLE process = GetCurrentProcess();
    PROCESS_MEMORY_COUNTERS memory{};
    if (GetProcessMemoryInfo(process, &memory, sizeof memory))
        figures.resident_bytes = static_cast<std::int64_t>(memory.WorkingSetSize);
    FILETIME created{}, exited{}, kernel{}, user{};
    if (GetProcessTimes(process, &created, &exited, &kernel, &user)) {
        const std::uint64_t ticks =
            (static_cast<std::uint64_t>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
        // 100 ns ticks since 1601-01-01.
        figures.start_time_seconds = static_cast<double>(ticks) / 1e7 - 11644473600.0;
    }
    DWORD handles = 0;
    if (GetProcessHandleCount(process, &handles)) figures.open_descriptors = handles;
    return figures;
}

}  // namespace platform
