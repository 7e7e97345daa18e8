// The whole of a file as text, up to its first NUL byte.
#include "corvane/read_file.h"

namespace corvane {

std::string ReadFileToString(const platform::Files& files, std::string_view file_name) {
    if (file_name.empty()) return {};
    std::string contents = files.ReadFile(file_name).ValueOr({});
    const auto nul = contents.find('\0');
    if (nul != std::string::npos) contents.resize(nul);
    return contents;
}

}  // namespace corvane
