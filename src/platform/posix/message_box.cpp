// POSIX has no message boxes: the operator reads standard error.
#include "platform/message_box.h"

#include <cstdio>
#include <string>

namespace platform {

void ShowErrorBox(std::string_view title, std::string_view text) {
    const std::string line = std::string(title) + ": " + std::string(text) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

}  // namespace platform
