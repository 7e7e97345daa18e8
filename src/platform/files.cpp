// What both backends of the files layer share.
#include "platform/files.h"

namespace platform {

bool Files::FileExists(std::string_view path) const {
    const FileInfo info = Stat(path);
    return info.exists && !info.is_folder;
}

bool Files::FolderExists(std::string_view path) const {
    const FileInfo info = Stat(path);
    return info.exists && info.is_folder;
}

}  // namespace platform
