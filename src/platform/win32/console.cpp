// The starting program's console on Windows.
#include <windows.h>

#include <cstdio>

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
    if (!out && std::freopen("CONOUT$", "w", stdout) != nullptr) std::setvbuf(stdout, nullptr, _IONBF, 0);
    if (!err && std::freopen("CONOUT$", "w", stderr) != nullptr) std::setvbuf(stderr, nullptr, _IONBF, 0);
    if (!in) std::freopen("CONIN$", "r", stdin);
}

}  // namespace platform
