// The starting program's console on Windows.
#include <windows.h>

#include <io.h>

#include <cstdio>
#include <string>

#include "platform/console.h"

namespace platform {
namespace {

// A handle that a window-subsystem program got from its starter: redirected output or input.
bool Given(DWORD which) {
    const HANDLE handle = GetStdHandle(which);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

}  // namespace

void AttachToParentConsole() {
    const bool in = Given(STD_INPUT_HANDLE);
    const bool out = Given(STD_OUTPUT_HANDLE);
    const bool err = Given(STD_ERROR_HANDLE);
    if (in && out && err) return;
    // Started from Explorer or as a service there is no such console, and nothing changes.
    if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;
    // The handles too, for writers that go past the C library (WriteStandardOutput).
    if (!out && std::freopen("CONOUT$", "w", stdout) != nullptr) {
        std::setvbuf(stdout, nullptr, _IONBF, 0);
        SetStdHandle(STD_OUTPUT_HANDLE, reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stdout))));
    }
    if (!err && std::freopen("CONOUT$", "w", stderr) != nullptr) {
        std::setvbuf(stderr, nullptr, _IONBF, 0);
        SetStdHandle(STD_ERROR_HANDLE, reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stderr))));
    }
    if (!in) std::freopen("CONIN$", "r", stdin);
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
