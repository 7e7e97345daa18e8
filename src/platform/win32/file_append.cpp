// One write at the end of a file: a handle opened with only FILE_APPEND_DATA writes every call at
// the end of the file, as one step, whoever else appends.
#include <windows.h>

#include "platform/file_append.h"
#include "platform/win32/system_message.h"
#include "platform/win32/unique_handle.h"

namespace platform {

bool AppendToFile(const Files& files, std::string_view path, std::string_view text, std::string* error) {
    const auto native = files.NativePath(path);
    if (!native) {
        if (error) *error = "Cannot open file \"" + std::string(path) + "\". The folder does not exist.";
        return false;
    }
    win32::UniqueHandle file(CreateFileA(native->c_str(), FILE_APPEND_DATA | SYNCHRONIZE,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                         OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) {
        if (error)
            *error =
                "Cannot open file \"" + std::string(path) + "\". " + win32::SystemMessage(GetLastError());
        return false;
    }
    DWORD written = 0;
    if (!WriteFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr) ||
        written != text.size()) {
        if (error)
            *error =
                "Cannot write file \"" + std::string(path) + "\". " + win32::SystemMessage(GetLastError());
        return false;
    }
    return true;
}

}  // namespace platform
