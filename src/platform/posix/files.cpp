// Files on POSIX: Windows paths mapped to native ones, with lookups that ignore case as Windows does.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/files.h"
#include "platform/posix/errors.h"
#include "platform/posix/file_reader.h"
#include "platform/posix/local_time.h"
#include "platform/posix/unique_fd.h"
#include "platform/temporary_files.h"
#include "text/path_component.h"

namespace platform {
namespace {

std::int64_t NanosecondsOf(const timespec& time) {
    return static_cast<std::int64_t>(time.tv_sec) * 1000000000 + time.tv_nsec;
}

FileStamp StampOf(const struct stat& info) {
    const bool folder = S_ISDIR(info.st_mode);
    return {folder ? 0 : static_cast<std::uint64_t>(info.st_size), NanosecondsOf(info.st_mtim),
            NanosecondsOf(info.st_ctim), static_cast<std::uint64_t>(info.st_ino),
            static_cast<std::uint64_t>(info.st_dev)};
}

bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

unsigned char AsciiUpper(char c) {
    const auto u = static_cast<unsigned char>(c);
    return (u >= 'a' && u <= 'z') ? static_cast<unsigned char>(u - 'a' + 'A') : u;
}

// Orders names as NTFS lists them: without regard to ASCII case.
int CompareIgnoringCase(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const int x = AsciiUpper(a[i]);
        const int y = AsciiUpper(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool HasDrive(std::string_view path) {
    return path.size() >= 2 && path[1] == ':' &&
           ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

char UpperDrive(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (UpperDrive(a[i]) != UpperDrive(b[i])) return false;
    }
    return true;
}

std::vector<std::string_view> Components(std::string_view path) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || IsSeparator(path[i])) {
            if (i > start) parts.push_back(path.substr(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}

bool Exists(const std::string& native) {
    struct stat info {};
    return lstat(native.c_str(), &info) == 0;
}

// The entry of folder whose name equals name without regard to case, if any.
std::optional<std::string> FindEntryIgnoringCase(const std::string& folder, std::string_view name) {
    const posix::UniqueDir dir(opendir(folder.empty() ? "." : folder.c_str()));
    if (!dir.valid()) return std::nullopt;
    while (const dirent* entry = readdir(dir.get())) {
        if (SameIgnoringCase(entry->d_name, name)) return entry->d_name;
    }
    return std::nullopt;
}

std::string Join(const std::string& folder, std::string_view name) {
    if (folder.empty()) return std::string(name);
    if (folder.back() == '/') return folder + std::string(name);
    return folder + "/" + std::string(name);
}

std::string ErrorText(std::string_view path, int error) {
    return "Cannot open file \"" + std::string(path) + "\". " + std::strerror(error);
}

}  // namespace

namespace {

// The native spelling of path before any lookup of names: the drive mapped, backslashes made
// slashes. Nothing when the path cannot name anything.
std::optional<std::string> DirectPath(const Files::DriveMap& drives, std::string_view path, std::string& base,
                                      std::string_view& rest) {
    if (path.empty() || path.find('\0') != std::string_view::npos) return std::nullopt;
    base.clear();
    rest = path;
    if (HasDrive(path)) {
        const auto mapping = drives.find(UpperDrive(path[0]));
        if (mapping == drives.end() || mapping->second.empty()) return std::nullopt;
        base = mapping->second;
        rest = path.substr(2);
    } else if (IsSeparator(path[0])) {
        base = "/";
    }
    std::string direct = base;
    for (const auto part : Components(rest))
        direct = Join(direct, part);
    if (direct.empty()) direct = ".";
    return direct;
}

bool IsMissing(int error) {
    return error == ENOENT || error == ENOTDIR;
}

}  // namespace

std::optional<std::string> Files::NativePath(std::string_view path) const {
    std::string base;
    std::string_view rest;
    const auto direct = DirectPath(drives_, path, base, rest);
    if (!direct) return std::nullopt;
    if (Exists(*direct)) return direct;

    // Not there exactly: walk the components, each looked up without regard to case.
    const auto parts = Components(rest);
    std::string current = base;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const std::string exact = Join(current, parts[i]);
        if (parts[i] == "." || parts[i] == ".." || Exists(exact)) {
            current = exact;
            continue;
        }
        if (auto entry = FindEntryIgnoringCase(current, parts[i])) {
            current = Join(current, *entry);
            continue;
        }
        if (i + 1 == parts.size()) return exact;  // a name that may yet be created
        return std::nullopt;
    }
    return current.empty() ? std::string(".") : current;
}

namespace {

// Tries the operation on the path as spelt, and only when that names nothing on the path found
// without regard to case; the usual exact name costs no lookup.
template <typename Operation>
int WithNativePath(const Files& files, const Files::DriveMap& drives, std::string_view path,
                   Operation operation, std::string* used = nullptr) {
    std::string base;
    std::string_view rest;
    const auto direct = DirectPath(drives, path, base, rest);
    if (!direct) return ENOENT;
    if (operation(*direct) == 0) {
        if (used) *used = *direct;
        return 0;
    }
    const int error = errno;
    if (!IsMissing(error)) return error;
    const auto found = files.NativePath(path);
    if (!found || *found == *direct) return error;
    if (used) *used = *found;
    return operation(*found) == 0 ? 0 : errno;
}

}  // namespace

FileInfo Files::Stat(std::string_view path) const {
    FileInfo result;
    struct stat info {};
    std::string native;
    if (WithNativePath(
            *this, drives_, path, [&](const std::string& p) { return stat(p.c_str(), &info); }, &native) !=
        0) {
        return result;
    }
    result.exists = true;
    result.is_folder = S_ISDIR(info.st_mode);
    result.size = result.is_folder ? 0 : static_cast<std::uint64_t>(info.st_size);
    result.read_only = (info.st_mode & S_IWUSR) == 0;
    result.stamp = StampOf(info);
    const auto slash = native.find_last_of('/');
    const std::string_view name =
        slash == std::string::npos ? std::string_view(native) : std::string_view(native).substr(slash + 1);
    result.hidden = !name.empty() && name[0] == '.' && name != "." && name != "..";
    return result;
}

std::string Files::FullPathName(std::string_view path) const {
    std::string prefix;
    char separator = '/';
    std::string relative_base;
    std::string_view rest = path;
    if (HasDrive(path)) {
        prefix = std::string(1, UpperDrive(path[0])) + ":\\";
        separator = '\\';
        rest = path.substr(2);
    } else if (!path.empty() && IsSeparator(path[0])) {
        prefix = "/";
    } else {
        prefix = "/";
        relative_base = CurrentFolder();
    }

    std::vector<std::string_view> resolved;
    const std::string combined =
        relative_base.empty() ? std::string(rest) : relative_base + "/" + std::string(rest);
    for (const auto part : Components(combined)) {
        if (part == ".") continue;
        if (part == "..") {
            if (!resolved.empty()) resolved.pop_back();
            continue;
        }
        resolved.push_back(part);
    }
    std::string out = prefix;
    for (std::size_t i = 0; i < resolved.size(); ++i) {
        if (i > 0) out += separator;
        out.append(resolved[i]);
    }
    if (!resolved.empty() && !path.empty() && IsSeparator(path.back())) out += separator;
    return out;
}

std::optional<std::string> Files::ResolvedPath(std::string_view path) const {
    const auto native = NativePath(path);
    if (!native) return std::nullopt;
    char* resolved = realpath(native->c_str(), nullptr);
    if (resolved == nullptr) return std::nullopt;
    std::string result(resolved);
    std::free(resolved);
    return result;
}

namespace {

// Opens path for reading, looking names up without regard to case when it is not there as spelt.
int OpenForReading(const Files& files, const Files::DriveMap& drives, std::string_view path,
                   posix::UniqueFd& fd, int flags = 0) {
    fd.Reset();
    return WithNativePath(files, drives, path, [&](const std::string& p) {
        fd.Reset(open(p.c_str(), O_RDONLY | O_CLOEXEC | flags));
        return fd.valid() ? 0 : -1;
    });
}

// A missing file is the caller's to word; one that exists but cannot be opened or read says so.
SystemError ReadFailure(std::string_view path, int error) {
    if (IsMissing(error)) return posix::ErrnoError(error);
    return posix::ErrnoError(error, ErrorText(path, error));
}

SystemError NotAFile() {
    return {ErrorKind::kNotFound};
}

// The file at path opened for reading, when it is a regular file, and its size.
struct OpenedFile {
    posix::UniqueFd fd;
    std::uint64_t size = 0;
};

Result<OpenedFile> OpenRegularFile(const Files& files, const Files::DriveMap& drives, std::string_view path) {
    OpenedFile opened;
    if (const int error = OpenForReading(files, drives, path, opened.fd); error != 0)
        return ReadFailure(path, error);
    struct stat info {};
    if (fstat(opened.fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return NotAFile();
    opened.size = static_cast<std::uint64_t>(info.st_size);
    return opened;
}

// Up to bytes.size() bytes from offset; bytes is cut to what was there.
void ReadAt(int fd, std::uint64_t offset, std::string& bytes) {
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        const ssize_t n =
            pread(fd, bytes.data() + filled, bytes.size() - filled, static_cast<off_t>(offset + filled));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        filled += static_cast<std::size_t>(n);
    }
    bytes.resize(filled);
}

}  // namespace

// POSIX has no share modes; a file open elsewhere can always be read.
Result<std::string> Files::ReadFile(std::string_view path, Sharing) const {
    Result<OpenedFile> opened = OpenRegularFile(*this, drives_, path);
    if (!opened.ok()) return std::move(opened).Error();
    const int fd = opened.Value().fd.get();
    // The size when opened is what is read; a file that shrinks meanwhile gives what is left.
    std::string contents(static_cast<std::size_t>(opened.Value().size), '\0');
    std::size_t filled = 0;
    while (filled < contents.size()) {
        const ssize_t n = read(fd, contents.data() + filled, contents.size() - filled);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return ReadFailure(path, errno);
        if (n == 0) break;
        filled += static_cast<std::size_t>(n);
    }
    contents.resize(filled);
    return contents;
}

namespace {

// Leftovers of rewrites of the file called name that died between write and rename.
void RemoveStaleTemporaryFiles(const std::string& folder, std::string_view name) {
    const posix::UniqueDir dir(opendir(folder.empty() ? "." : folder.c_str()));
    if (!dir.valid()) return;
    const std::time_t now = std::time(nullptr);
    while (const dirent* entry = readdir(dir.get())) {
        if (!temporary_files::IsTemporaryFileOf(entry->d_name, name)) continue;
        struct stat info {};
        if (fstatat(dirfd(dir.get()), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(info.st_mode) && now - info.st_mtime > temporary_files::kStaleAfterSeconds) {
            unlinkat(dirfd(dir.get()), entry->d_name, 0);
        }
    }
}

SystemError ChangeFailure(std::string_view what, std::string_view path, int error) {
    return posix::ErrnoError(error,
                             std::string(what) + " \"" + std::string(path) + "\". " + std::strerror(error));
}

SystemError NoFolder(std::string_view what, std::string_view path) {
    return {ErrorKind::kNotFound, ENOENT,
            std::string(what) + " \"" + std::string(path) + "\". The folder does not exist."};
}

}  // namespace

Result<void> Files::ReplaceFileContents(std::string_view path, std::string_view contents) const {
    return Replace(path, contents, false);
}

Result<void> Files::ReplacePrivateFileContents(std::string_view path, std::string_view contents) const {
    return Replace(path, contents, true);
}

Result<void> Files::Replace(std::string_view path, std::string_view contents, bool owner_only) const {
    const auto native = NativePath(path);
    if (!native) return NoFolder("Cannot create file", path);
    const std::size_t slash = native->find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string() : native->substr(0, slash + 1);
    const std::string name = native->substr(folder.size());
    RemoveStaleTemporaryFiles(folder, name);
    const std::string unique(temporary_files::kUniqueLength, 'X');
    std::string temp = folder + temporary_files::TemporaryNameFor(name, unique);
    posix::UniqueFd fd(mkstemps(temp.data(), static_cast<int>(temporary_files::kSuffix.size())));
    if (!fd.valid()) return ChangeFailure("Cannot create file", path, errno);
    // A private file is 0600 whatever the old one had; others keep the old file's mode.
    struct stat old {};
    const mode_t mode = owner_only ? 0600 : stat(native->c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644;
    if (fchmod(fd.get(), mode) != 0 && owner_only) {
        const int failure = errno;
        fd.Reset();
        unlink(temp.c_str());
        return ChangeFailure("Cannot write file", path, failure);
    }
    std::size_t written = 0;
    while (written < contents.size()) {
        const ssize_t n = write(fd.get(), contents.data() + written, contents.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        written += static_cast<std::size_t>(n);
    }
    const int write_error = errno;
    const bool complete = written == contents.size() && fsync(fd.get()) == 0;
    // Done with it: the rename and the clean-up after a failure go by name.
    fd.Reset();
    if (!complete || rename(temp.c_str(), native->c_str()) != 0) {
        const int failure = complete ? errno : write_error;
        unlink(temp.c_str());
        return ChangeFailure("Cannot write file", path, failure);
    }
    return {};
}

Result<FilePiece> Files::ReadFileTail(std::string_view path, std::uint64_t max_bytes) const {
    Result<OpenedFile> opened = OpenRegularFile(*this, drives_, path);
    if (!opened.ok()) return std::move(opened).Error();
    FilePiece tail;
    tail.file_size = opened.Value().size;
    const std::uint64_t start = tail.file_size > max_bytes ? tail.file_size - max_bytes : 0;
    tail.bytes.resize(static_cast<std::size_t>(tail.file_size - start));
    ReadAt(opened.Value().fd.get(), start, tail.bytes);
    return tail;
}

Result<FilePiece> Files::ReadFileRange(std::string_view path, std::uint64_t offset,
                                       std::uint64_t max_bytes) const {
    Result<OpenedFile> opened = OpenRegularFile(*this, drives_, path);
    if (!opened.ok()) return std::move(opened).Error();
    FilePiece range;
    range.file_size = opened.Value().size;
    if (offset >= range.file_size) return range;
    range.bytes.resize(static_cast<std::size_t>(std::min(max_bytes, range.file_size - offset)));
    ReadAt(opened.Value().fd.get(), offset, range.bytes);
    return range;
}

Result<void> Files::ReadFileInPieces(std::string_view path,
                                     const std::function<void(std::string_view piece)>& consume) const {
    Result<OpenedFile> opened = OpenRegularFile(*this, drives_, path);
    if (!opened.ok()) return std::move(opened).Error();
    const int fd = opened.Value().fd.get();
    std::string piece(1 << 20, '\0');
    for (;;) {
        const ssize_t n = read(fd, piece.data(), piece.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return ReadFailure(path, errno);
        if (n == 0) break;
        consume(std::string_view(piece.data(), static_cast<std::size_t>(n)));
    }
    return {};
}

Result<std::unique_ptr<FileReader>> Files::OpenFileReader(std::string_view path, Sharing) const {
    Result<OpenedFile> opened = OpenRegularFile(*this, drives_, path);
    if (!opened.ok()) return std::move(opened).Error();
    return posix::MakeFileReader(std::move(opened.Value().fd), opened.Value().size);
}

namespace {

// Where the open file really is, every link resolved: what the system keeps for the descriptor, so
// no rename or link changed after the open can alter the answer. Nothing without /proc.
std::optional<std::string> PathOfDescriptor(int fd) {
    char link[32];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[PATH_MAX];
    const ssize_t n = readlink(link, target, sizeof target);
    if (n <= 0 || static_cast<std::size_t>(n) >= sizeof target || target[0] != '/') return std::nullopt;
    return std::string(target, static_cast<std::size_t>(n));
}

}  // namespace

Result<Files::FileInFolder> Files::OpenFileInside(std::string_view folder, std::string_view path,
                                                  std::string_view index_name) const {
    FileInFolder result;
    posix::UniqueFd fd;
    std::string opened_path(path);
    // Non-blocking, so that a pipe in the folder is refused below instead of holding the thread.
    if (const int error = OpenForReading(*this, drives_, opened_path, fd, O_NONBLOCK); error != 0)
        return ReadFailure(opened_path, error);
    struct stat info {};
    if (fstat(fd.get(), &info) != 0) return ReadFailure(opened_path, errno);
    if (S_ISDIR(info.st_mode)) {
        opened_path = Join(opened_path, index_name);
        result.is_index = true;
        if (const int error = OpenForReading(*this, drives_, opened_path, fd, O_NONBLOCK); error != 0)
            return ReadFailure(opened_path, error);
        if (fstat(fd.get(), &info) != 0) return ReadFailure(opened_path, errno);
    }
    if (!S_ISREG(info.st_mode)) return NotAFile();

    const std::optional<std::string> real = PathOfDescriptor(fd.get());
    bool inside = false;
    if (!real) {
        inside = ResolveInside(folder, opened_path).has_value();
    } else {
        // A folder spelt without links is its own resolved form whenever a resolved path lies inside
        // it, so the usual web root costs no resolving of its own.
        std::string base;
        std::string_view rest;
        const auto spelt = DirectPath(drives_, folder, base, rest);
        inside = spelt && text::IsInsideFolder(*spelt, *real, false);
        if (!inside) {
            const auto resolved = ResolvedPath(folder);
            inside = resolved && text::IsInsideFolder(*resolved, *real, false);
        }
    }
    if (inside)
        result.reader = posix::MakeFileReader(std::move(fd), static_cast<std::uint64_t>(info.st_size));
    return result;
}

Result<std::vector<FolderEntry>> Files::ListFolder(std::string_view folder) const {
    const auto native = NativePath(folder);
    if (!native) return SystemError{ErrorKind::kNotFound, ENOENT};
    const posix::UniqueDir dir(opendir(native->c_str()));
    if (!dir.valid()) return posix::LastErrno();
    std::vector<FolderEntry> entries;
    posix::FileTimeConverter times;
    while (const dirent* entry = readdir(dir.get())) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        struct stat info {};
        if (fstatat(dirfd(dir.get()), entry->d_name, &info, 0) != 0) continue;
        FolderEntry item;
        item.name = std::string(name);
        item.is_folder = S_ISDIR(info.st_mode);
        item.hidden = name.front() == '.';
        item.read_only = (info.st_mode & S_IWUSR) == 0;
        item.size = item.is_folder ? 0 : static_cast<std::uint64_t>(info.st_size);
        item.modified = times.Convert(info.st_mtime);
        item.stamp = StampOf(info);
        entries.push_back(std::move(item));
    }
    std::sort(entries.begin(), entries.end(), [](const FolderEntry& a, const FolderEntry& b) {
        const int order = CompareIgnoringCase(a.name, b.name);
        return order != 0 ? order < 0 : a.name < b.name;
    });
    return entries;
}

Result<void> Files::AppendToFile(std::string_view path, std::string_view bytes) const {
    const auto native = NativePath(path);
    if (!native) return NoFolder("Cannot open file", path);
    // O_APPEND moves to the end and writes in one step, so no other append lands inside these bytes.
    posix::UniqueFd fd(open(native->c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0640));
    if (!fd.valid()) return ChangeFailure("Cannot open file", path, errno);
    ssize_t n = 0;
    do {
        n = write(fd.get(), bytes.data(), bytes.size());
    } while (n < 0 && errno == EINTR);
    if (n < 0) return ChangeFailure("Cannot write file", path, errno);
    // A second write for the rest could land after another's: a short write is a failure.
    if (n != static_cast<ssize_t>(bytes.size()))
        return SystemError{ErrorKind::kNoResources, ENOSPC,
                           "Cannot write file \"" + std::string(path) + "\". The disk is full."};
    return {};
}

Result<void> Files::RemoveFile(std::string_view path) const {
    const auto native = NativePath(path);
    if (!native) return NoFolder("Cannot delete file", path);
    if (unlink(native->c_str()) != 0) return ChangeFailure("Cannot delete file", path, errno);
    return {};
}

Result<void> Files::RemoveFolder(std::string_view path) const {
    const auto native = NativePath(path);
    if (!native) return NoFolder("Cannot remove folder", path);
    if (rmdir(native->c_str()) != 0) return ChangeFailure("Cannot remove folder", path, errno);
    return {};
}

Result<DiskSpace> Files::DiskSpaceOf(std::string_view path) const {
    const auto native = NativePath(path);
    if (!native) return SystemError{ErrorKind::kNotFound, ENOENT};
    struct statvfs info {};
    if (statvfs(native->c_str(), &info) != 0) return posix::LastErrno();
    DiskSpace space;
    space.free = static_cast<std::int64_t>(info.f_bavail) * static_cast<std::int64_t>(info.f_frsize);
    space.total = static_cast<std::int64_t>(info.f_blocks) * static_cast<std::int64_t>(info.f_frsize);
    return space;
}

Result<void> Files::CreateFolder(std::string_view path) const {
    const auto native = NativePath(path);
    if (!native) return ChangeFailure("Cannot create folder", path, ENOENT);
    if (mkdir(native->c_str(), 0755) != 0) return ChangeFailure("Cannot create folder", path, errno);
    return {};
}

std::string Files::CurrentFolder() const {
    char buffer[PATH_MAX];
    return getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string("/");
}

bool FileNamesIgnoreCase() {
    return false;
}

std::string ExecutablePath() {
    char buffer[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

}  // namespace platform
