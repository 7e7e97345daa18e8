// Paths of the repository's own files (the demo installation, fixtures) for tests.
#pragma once

#include <string>
#include <string_view>

namespace testing_support {

// relative uses "/"; the result is in the form of the platform the test runs on.
inline std::string SourcePath(std::string_view relative) {
    std::string path = CORVANE_SOURCE_DIR;
#ifdef _WIN32
    path += '\\';
    for (const char c : relative)
        path += c == '/' ? '\\' : c;
#else
    path += '/';
    path += relative;
#endif
    return path;
}

}  // namespace testing_support
