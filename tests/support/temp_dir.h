// A folder of its own for one test, removed with everything in it when the test ends.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace testing_support {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // The folder as text in the system's own form.
    std::string str() const { return path_.string(); }
    // Writes a file below the folder, creating the folders on the way; returns its full path.
    std::filesystem::path Write(std::string_view relative, std::string_view contents) const;
    std::filesystem::path MakeFolder(std::string_view relative) const;

private:
    std::filesystem::path path_;
};

std::string ReadWholeFile(const std::filesystem::path& path);

}  // namespace testing_support
