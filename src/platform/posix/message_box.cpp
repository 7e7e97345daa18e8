// POSIX has no message boxes: the operator reads standard error.
#include "platform/message_box.h"

#include <cstdio>
#include <string>

namespace platform {

namespace {

void WriteLine(std::FILE* stream, std::string_view title, std::string_view text) {
    const std::string line = std::string(title) + ": " + std::string(text) + "\n";
    std::fwrite(line.data(), 1, line.size(), stream);
    std::fflush(stream);
}

}  // namespace

void ShowErrorBox(std::string_view title, std::string_view text) {
    WriteLine(stderr, title, text);
}

void ShowInformationBox(std::string_view title, std::string_view text) {
    WriteLine(stdout, title, text);
}

}  // namespace platform
