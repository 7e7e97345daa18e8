// Processors on Windows: the process's affinity mask within its processor group.
#include "platform/processors.h"

#include <windows.h>

namespace platform {

int UsableProcessorCount() {
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    int count = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system)) {
        for (; process != 0; process &= process - 1)
            ++count;
    }
    return count > 0 ? count : 1;
}

}  // namespace platform
