// The errors of the Win32 backend: a system error code (Windows Sockets' among them) and what
// kind of failure it is.
#pragma once

#include <windows.h>

#include <string>

#include "platform/result.h"

namespace platform::win32 {

ErrorKind KindOfError(DWORD code);

inline SystemError ErrorOf(DWORD code, std::string text = {}) {
    return {KindOfError(code), static_cast<int>(code), std::move(text)};
}

// The failure of the Win32 call that just failed.
inline SystemError LastError(std::string text = {}) {
    return ErrorOf(GetLastError(), std::move(text));
}

}  // namespace platform::win32
