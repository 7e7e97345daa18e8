// The system's own text for a Win32 error code, as one line.
#pragma once

#include <windows.h>

#include <string>

namespace platform::win32 {

inline std::string SystemMessage(DWORD code) {
    char buffer[512];
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
                                  0, buffer, sizeof buffer, nullptr);
    // The texts end with a line break, which would break the log line they go into.
    while (length > 0 &&
           (buffer[length - 1] == '\r' || buffer[length - 1] == '\n' || buffer[length - 1] == ' ')) {
        --length;
    }
    if (length == 0) return "System error " + std::to_string(code) + ".";
    return std::string(buffer, length);
}

}  // namespace platform::win32
