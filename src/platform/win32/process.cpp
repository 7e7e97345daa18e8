// Opening files through the shell, and giving the working set back.
#include <windows.h>

#include <shellapi.h>

#include <string>

#include "platform/services.h"

namespace platform {

int ShellOpen(std::string_view file, std::string_view working_folder) {
    const std::string target(file);
    const std::string folder(working_folder);
    const HINSTANCE result = ShellExecuteA(nullptr, nullptr, target.c_str(), nullptr,
                                           folder.empty() ? nullptr : folder.c_str(), SW_SHOWNORMAL);
    // Not a real instance: the shell's status, which fits an int.
    return static_cast<int>(reinterpret_cast<INT_PTR>(result));
}

void TrimWorkingSet() {
    OSVERSIONINFOA version{};
    version.dwOSVersionInfoSize = sizeof version;
    if (!GetVersionExA(&version) || version.dwPlatformId != VER_PLATFORM_WIN32_NT ||
        version.dwMajorVersion * 10 + version.dwMinorVersion < 50) {
        return;
    }
    SetProcessWorkingSetSize(GetCurrentProcess(), static_cast<SIZE_T>(-1), static_cast<SIZE_T>(-1));
    // The thread's queued messages are handled now, so its windows do not wait for the next loop.
    MSG message{};
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            // The thread's own loop must still see it to end.
            PostQuitMessage(static_cast<int>(message.wParam));
            return;
        }
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

}  // namespace platform
