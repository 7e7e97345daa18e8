// Access of a file on POSIX: its mode bits.
#include <filesystem>

#include "file_access.h"

namespace test_files {

std::string AccessBeyondOwner(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::perms perms = fs::status(path, error).permissions();
    if (error) return error.message();
    const fs::perms others = fs::perms::group_all | fs::perms::others_all;
    if ((perms & others) != fs::perms::none) return "group or others have rights";
    return {};
}

bool AccessIsShown() {
    return true;
}

}  // namespace test_files
