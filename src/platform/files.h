// Files and folders. Paths are Windows paths as Corvane's settings hold them; on POSIX a
// backslash is a separator, a drive letter maps through a configured folder, and a name that does
// not exist exactly is looked up without regard to case, one component at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/result.h"
#include "platform/sockets.h"

namespace platform {

// What tells one version of a file from the next without reading it, where the system gives it:
// POSIX gives every field; Windows' listing none (file_id 0), so there only the content tells.
struct FileStamp {
    std::uint64_t size = 0;
    std::int64_t modified_ns = 0;  // the last write, nanoseconds since 1970 UTC
    std::int64_t changed_ns = 0;   // the last change of the file or of what is known of it (ctime)
    std::uint64_t file_id = 0;     // the inode; 0: no stamp
    std::uint64_t device = 0;
    bool Known() const { return file_id != 0; }
    bool operator==(const FileStamp&) const = default;
};

// How long before a read a file must have been changed for its stamp to stand for its text: a file
// changed about the moment it was read ("racily clean") may be written again within the same tick of
// the file system's clock, and keep its stamp. More than such a tick, and than the lag of the
// kernel's coarse clock, which stamps files, behind the precise one.
constexpr std::int64_t kRacyWindowNs = std::int64_t{3} * 1000000000;
// Whether a text read at read_ns (nanoseconds since 1970 UTC) is still that of every file of this
// stamp: the stamp is known and the file was changed well before the read.
bool StampTellsText(const FileStamp& stamp, std::int64_t read_ns);
// The wall clock, in nanoseconds since 1970 UTC, as files are stamped.
std::int64_t WallClockNs();

struct FileInfo {
    bool exists = false;
    bool is_folder = false;
    bool hidden = false;
    bool read_only = false;
    std::uint64_t size = 0;
    FileStamp stamp;
};

// One entry of a folder listing.
struct FolderEntry {
    std::string name;
    bool is_folder = false;
    bool hidden = false;  // POSIX: the name starts with "."
    bool system = false;  // never on POSIX
    bool read_only = false;
    std::uint64_t size = 0;
    LocalTime modified;  // the last write, in local time
    FileStamp stamp;
};

// How a file is opened for reading.
enum class Sharing {
    kDenyWriters,  // other readers may share it, writers may not
    kFullSharing,  // opened for reading and writing, sharing everything (fails only when another holds it
                   // exclusively)
};

struct DiskSpace {
    std::int64_t free = -1;  // bytes available to this program; -1 when not known
    std::int64_t total = -1;
};

// A piece of a file, and the size the whole file had when it was read.
struct FilePiece {
    std::string bytes;
    std::uint64_t file_size = 0;
};

// A file open for reading piece by piece, for one reader at a time.
class FileReader {
public:
    virtual ~FileReader() = default;
    // The size the file had when it was opened.
    virtual std::uint64_t Size() const = 0;
    // Up to length bytes after those read before; 0 at the end of the file.
    virtual Result<std::size_t> Read(char* into, std::size_t length) = 0;
    // Sends head, then up to length bytes of the file after those read or sent before, with the
    // system's zero-copy call, so the file's bytes never pass through this program; the result is
    // the file's bytes that went, fewer than length when the file ended first. A send that cannot
    // go on within timeout_ms fails as Socket::Send does.
    virtual Result<std::uint64_t> SendTo(const Socket& connection, std::string_view head,
                                         std::uint64_t length, int timeout_ms) = 0;
};

class Files {
public:
    // Drive letter (upper case) to the folder that stands for its root; ignored on Windows.
    using DriveMap = std::map<char, std::string>;

    Files() = default;
    explicit Files(DriveMap drives) : drives_(std::move(drives)) {}
    // The two reads of a file's contents, whole and in pieces, may be watched: a test counts what a
    // page reads through them.
    virtual ~Files() = default;
    Files(const Files&) = default;
    Files& operator=(const Files&) = default;
    // Called once at start-up, before other threads use the object.
    void SetDriveMap(DriveMap drives) { drives_ = std::move(drives); }

    FileInfo Stat(std::string_view path) const;
    bool FileExists(std::string_view path) const;
    bool FolderExists(std::string_view path) const;

    // The system's full-path expansion: made absolute, "." and ".." resolved, separators unified.
    std::string FullPathName(std::string_view path) const;

    // The path the system reaches with every symbolic link and reparse point on the way resolved
    // (POSIX: realpath; Windows: the final path of a handle opened on it), absolute, each name as
    // its folder holds it; nothing when it does not exist.
    std::optional<std::string> ResolvedPath(std::string_view path) const;
    // Both resolved, when path is folder or lies inside it once resolved, compared component by
    // component as the file system compares names (with letter case on POSIX, without on Windows),
    // so that a link inside the folder to something elsewhere is outside; nothing when it is
    // outside or either is missing.
    struct ResolvedPlace {
        std::string folder;
        std::string path;
    };
    std::optional<ResolvedPlace> ResolveInside(std::string_view folder, std::string_view path) const;

    // The file at path opened for reading, judged inside folder or not on the file that was opened (its
    // links resolved, as ResolveInside judges), so a link changed around the check cannot lead outside;
    // a folder stands for its file index_name. Fails as the reads below do; reader is null when the
    // opened file lies outside the folder.
    struct FileInFolder {
        std::unique_ptr<FileReader> reader;
        bool is_index = false;  // path named a folder, and its index_name was opened
    };
    Result<FileInFolder> OpenFileInside(std::string_view folder, std::string_view path,
                                        std::string_view index_name) const;

    // The reads of a file fail as kNotFound when there is no such file (a folder is none), and
    // otherwise (it exists but cannot be opened, for example locked by a writer) with the sentence
    // that says so: "Cannot open file "..." and the system's reason.

    // Reads the whole file; by default other readers may share it while it is open, writers not.
    virtual Result<std::string> ReadFile(std::string_view path,
                                         Sharing sharing = Sharing::kDenyWriters) const;
    // The last max_bytes of the file (all of it when it is smaller).
    Result<FilePiece> ReadFileTail(std::string_view path, std::uint64_t max_bytes) const;
    // Up to max_bytes from offset (fewer at the end of the file), so a file can be read backwards in
    // pieces.
    Result<FilePiece> ReadFileRange(std::string_view path, std::uint64_t offset,
                                    std::uint64_t max_bytes) const;
    // Hands the file to consume piece by piece, in order, so a large file never has to be held whole.
    Result<void> ReadFileInPieces(std::string_view path,
                                  const std::function<void(std::string_view piece)>& consume) const;
    // Opens the file to be read piece by piece, sharing it as ReadFile does.
    virtual Result<std::unique_ptr<FileReader>> OpenFileReader(std::string_view path,
                                                               Sharing sharing = Sharing::kDenyWriters) const;

    // The entries of a folder, without "." and "..", in the order the system gives them (on POSIX
    // sorted by name without regard to case, as NTFS gives them).
    Result<std::vector<FolderEntry>> ListFolder(std::string_view folder) const;
    // The space of the drive or file system that holds path.
    Result<DiskSpace> DiskSpaceOf(std::string_view path) const;

    // The changes of files fail with the sentence that says what could not be done ("Cannot write
    // file "..."", ...) and the system's reason.

    // Writes to a temporary file in the same folder and renames it over path, so a crash leaves
    // the old or the new content.
    Result<void> ReplaceFileContents(std::string_view path, std::string_view contents) const;
    // The same for a file of secrets, which only the server's account may read or change: on POSIX
    // mode 0600; on Windows an access list of the account the server runs as and the
    // Administrators alone, not inherited from the folder. The temporary file has it from the
    // start, so the secrets are never readable by others, not even for a moment.
    Result<void> ReplacePrivateFileContents(std::string_view path, std::string_view contents) const;

    // Appends bytes to the end of the file, created when missing, with one write of the system's
    // append mode, so appends from several threads or processes never interleave.
    Result<void> AppendToFile(std::string_view path, std::string_view bytes) const;

    // Deletes one file.
    Result<void> RemoveFile(std::string_view path) const;

    // Creates one folder; its parent must exist.
    Result<void> CreateFolder(std::string_view path) const;
    // Removes one empty folder.
    Result<void> RemoveFolder(std::string_view path) const;

    std::string CurrentFolder() const;

    // The path the operating system opens for path, or nothing when it cannot exist (a drive
    // without mapping, a missing folder on the way, a NUL character).
    std::optional<std::string> NativePath(std::string_view path) const;

private:
    Result<void> Replace(std::string_view path, std::string_view contents, bool owner_only) const;

    DriveMap drives_;
};

// Whether the file system takes names that differ only in letter case for the same: on Windows,
// not on POSIX (where the files layer only looks a missing name up without regard to case).
bool FileNamesIgnoreCase();

// Full path of the running executable.
std::string ExecutablePath();

}  // namespace platform
