// A folder of its own for one fuzzer process, below TMPDIR, removed when the process ends normally.
// A crash leaves it behind for a look; run.sh points TMPDIR into the build folder and empties it.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace fuzzing {

class WorkFolder {
public:
    explicit WorkFolder(std::string_view name) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / ("corvane-fuzz-" + std::string(name) + "-XXXXXX"))
                .string();
        if (mkdtemp(pattern.data()) == nullptr) abort();
        path_ = pattern;
    }
    ~WorkFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace fuzzing
