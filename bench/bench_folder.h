// A folder of its own below the system's temporary folder, removed with all it holds.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

class BenchFolder {
public:
    explicit BenchFolder(std::string_view name)
        : path_(std::filesystem::temp_directory_path() /
                ("corvane-bench-" + std::to_string(getpid()) + "-" + std::string(name))) {
        std::filesystem::create_directories(path_);
    }
    ~BenchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};
