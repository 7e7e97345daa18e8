// The machine's ProgramData folder through the shell.
#include <windows.h>

#include <shlobj.h>

#include "platform/known_folders.h"

namespace platform {

std::string MachineDataFolder() {
    char path[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathA(nullptr, CSIDL_COMMON_APPDATA, nullptr, SHGFP_TYPE_CURRENT, path))) return {};
    std::string folder(path);
    if (!folder.empty() && folder.back() != '\\') folder += '\\';
    return folder;
}

}  // namespace platform
