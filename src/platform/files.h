// Files and folders. Paths are Windows paths as Corvane's settings hold them; on POSIX a
// backslash is a separator, a drive letter maps through a configured folder, and a name that does
// not exist exactly is looked up without regard to case, one component at a time.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

struct FileInfo {
    bool exists = false;
    bool is_folder = false;
    bool hidden = false;
    bool read_only = false;
    std::uint64_t size = 0;
};

enum class ReadStatus {
    kOk,
    kNotFound,
    kOpenFailed,  // exists but cannot be opened (for example locked by a writer)
};

class Files {
public:
    // Drive letter (upper case) to the folder that stands for its root; ignored on Windows.
    using DriveMap = std::map<char, std::string>;

    Files() = default;
    explicit Files(DriveMap drives) : drives_(std::move(drives)) {}
    // Called once at start-up, before other threads use the object.
    void SetDriveMap(DriveMap drives) { drives_ = std::move(drives); }

    FileInfo Stat(std::string_view path) const;
    bool FileExists(std::string_view path) const;
    bool FolderExists(std::string_view path) const;

    // The system's full-path expansion: made absolute, "." and ".." resolved, separators unified.
    std::string FullPathName(std::string_view path) const;

    // Reads the whole file, allowing other readers but no writers while it is open.
    ReadStatus ReadFile(std::string_view path, std::string& contents, std::string* error = nullptr) const;
    // Writes to a temporary file in the same folder and renames it over path, so a crash leaves
    // the old or the new content.
    bool ReplaceFileContents(std::string_view path, std::string_view contents,
                             std::string* error = nullptr) const;

    // Creates one folder; its parent must exist.
    bool CreateFolder(std::string_view path, std::string* error = nullptr) const;

    std::string CurrentFolder() const;

    // The path the operating system opens for path, or nothing when it cannot exist (a drive
    // without mapping, a missing folder on the way, a NUL character).
    std::optional<std::string> NativePath(std::string_view path) const;

private:
    DriveMap drives_;
};

// Full path of the running executable.
std::string ExecutablePath();

}  // namespace platform
