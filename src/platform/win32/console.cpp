// The process's console on Windows.
#include <windows.h>

#include <string>

#include "platform/console.h"

namespace platform {

void ReleaseConsoleMadeForThisProcess() {
    DWORD processes[2];
    // Only this process on the console: the system opened it for this start.
    if (GetConsoleProcessList(processes, 2) == 1) FreeConsole();
}

bool WriteStandardOutput(std::string_view text) {
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    if (output == nullptr || output == INVALID_HANDLE_VALUE) return false;
    // Lines end as the C library's text mode ends them here, and as the program's other output does.
    std::string crlf;
    crlf.reserve(text.size() + text.size() / 32);
    for (const char c : text) {
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    std::string_view bytes = crlf;
    while (!bytes.empty()) {
        const DWORD chunk = bytes.size() > (1u << 20) ? (1u << 20) : static_cast<DWORD>(bytes.size());
        DWORD written = 0;
        if (!WriteFile(output, bytes.data(), chunk, &written, nullptr) || written == 0) return false;
        bytes.remove_prefix(written);
    }
    return true;
}

}  // namespace platform
