// Files through the ANSI file API: paths go to the system as they are.
#include <windows.h>
// After windows.h, whose types it uses.
#include <aclapi.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/files.h"
#include "platform/temporary_files.h"
#include "platform/win32/errors.h"
#include "platform/win32/file_reader.h"
#include "platform/win32/local_time.h"
#include "platform/win32/system_message.h"
#include "platform/win32/unique_handle.h"
#include "text/path_component.h"

namespace platform {
namespace {

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

std::string OpenError(std::string_view path, DWORD code) {
    return "Cannot open file \"" + std::string(path) + "\". " + win32::SystemMessage(code);
}

// The length of the folder part of path, its separator (or a bare drive's colon) included.
std::size_t FolderLength(const std::string& path) {
    for (std::size_t i = path.size(); i > 0; --i) {
        if (IsSeparator(path[i - 1])) return i;
    }
    return path.size() >= 2 && path[1] == ':' ? 2 : 0;
}

std::uint64_t TicksOf(const FILETIME& time) {
    return static_cast<std::uint64_t>(time.dwHighDateTime) << 32 | time.dwLowDateTime;
}

// Leftovers of rewrites of the file called name that died between write and rename.
void RemoveStaleTemporaryFiles(const std::string& folder, std::string_view name) {
    const std::string pattern =
        folder + "." + std::string(name) + ".*" + std::string(temporary_files::kSuffix);
    WIN32_FIND_DATAA found{};
    const win32::UniqueFindHandle search(FindFirstFileA(pattern.c_str(), &found));
    if (!search.valid()) return;
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    constexpr std::uint64_t kTicksPerSecond = 10000000;
    do {
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ||
            !temporary_files::IsTemporaryFileOf(found.cFileName, name))
            continue;
        if (TicksOf(now) >
            TicksOf(found.ftLastWriteTime) + temporary_files::kStaleAfterSeconds * kTicksPerSecond)
            DeleteFileA((folder + found.cFileName).c_str());
    } while (FindNextFileA(search.get(), &found));
}

// A new temporary file for a rewrite of the file called name in folder, opened for writing;
// none, with the error code, when none can be made.
win32::UniqueHandle CreateTemporaryFile(const std::string& folder, std::string_view name, std::string& temp,
                                        DWORD& failure, SECURITY_ATTRIBUTES* security) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = folder + temporary_files::TemporaryNameFor(name, temporary_files::RandomUniquePart());
        win32::UniqueHandle file(CreateFileA(temp.c_str(), GENERIC_WRITE, 0, security, CREATE_NEW,
                                             FILE_ATTRIBUTE_NORMAL, nullptr));
        if (file.valid()) return file;
        failure = GetLastError();
        if (failure != ERROR_FILE_EXISTS) break;
    }
    return {};
}

// The security descriptor of a private file: full control for the account the process runs as
// (the service's, LocalSystem for a service) and the Administrators, nobody else, and nothing
// inherited from the folder.
class PrivateSecurity {
public:
    PrivateSecurity() {
        HANDLE token = nullptr;
        if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
            failure_ = GetLastError();
            return;
        }
        const win32::UniqueHandle owned(token);
        DWORD length = 0;
        GetTokenInformation(token, TokenUser, nullptr, 0, &length);
        user_.resize(length);
        if (length == 0 || !GetTokenInformation(token, TokenUser, user_.data(), length, &length)) {
            failure_ = GetLastError();
            return;
        }
        DWORD admins_length = sizeof administrators_;
        if (!CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, administrators_, &admins_length)) {
            failure_ = GetLastError();
            return;
        }
        const PSID user_sid = reinterpret_cast<TOKEN_USER*>(user_.data())->User.Sid;
        const DWORD acl_size = sizeof(ACL) + 2 * (sizeof(ACCESS_ALLOWED_ACE) - sizeof(DWORD)) +
                               GetLengthSid(user_sid) + GetLengthSid(administrators_);
        acl_.resize(acl_size);
        PACL acl = reinterpret_cast<PACL>(acl_.data());
        if (!InitializeAcl(acl, acl_size, ACL_REVISION) ||
            !AddAccessAllowedAce(acl, ACL_REVISION, FILE_ALL_ACCESS, user_sid) ||
            !AddAccessAllowedAce(acl, ACL_REVISION, FILE_ALL_ACCESS, administrators_) ||
            !InitializeSecurityDescriptor(&descriptor_, SECURITY_DESCRIPTOR_REVISION) ||
            !SetSecurityDescriptorDacl(&descriptor_, TRUE, acl, FALSE) ||
            !SetSecurityDescriptorControl(&descriptor_, SE_DACL_PROTECTED, SE_DACL_PROTECTED)) {
            failure_ = GetLastError();
            return;
        }
        attributes_ = {sizeof attributes_, &descriptor_, FALSE};
    }
    PrivateSecurity(const PrivateSecurity&) = delete;
    PrivateSecurity& operator=(const PrivateSecurity&) = delete;

    DWORD Failure() const { return failure_; }
    SECURITY_ATTRIBUTES* Attributes() { return &attributes_; }

    // Sets the access list on a file once more, named and marked protected: a file system that
    // keeps the list of CreateFile's attributes but not its protection (Wine's) holds it so too.
    DWORD SetOn(const std::string& path) {
        return SetNamedSecurityInfoA(const_cast<char*>(path.c_str()), SE_FILE_OBJECT,
                                     DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr,
                                     nullptr, reinterpret_cast<PACL>(acl_.data()), nullptr);
    }

private:
    DWORD failure_ = ERROR_SUCCESS;
    std::vector<BYTE> user_;
    BYTE administrators_[SECURITY_MAX_SID_SIZE] = {};
    std::vector<BYTE> acl_;
    SECURITY_DESCRIPTOR descriptor_{};
    SECURITY_ATTRIBUTES attributes_{};
};

// Writes and flushes everything; returns the error code, ERROR_SUCCESS when all went.
DWORD WriteAll(HANDLE file, std::string_view contents) {
    while (!contents.empty()) {
        const DWORD chunk = contents.size() > (1u << 30) ? (1u << 30) : static_cast<DWORD>(contents.size());
        DWORD written = 0;
        if (!WriteFile(file, contents.data(), chunk, &written, nullptr)) return GetLastError();
        if (written == 0) return ERROR_WRITE_FAULT;
        contents.remove_prefix(written);
    }
    return FlushFileBuffers(file) ? ERROR_SUCCESS : GetLastError();
}

}  // namespace

std::optional<std::string> Files::NativePath(std::string_view path) const {
    if (path.empty() || path.find('\0') != std::string_view::npos) return std::nullopt;
    return std::string(path);
}

FileInfo Files::Stat(std::string_view path) const {
    FileInfo result;
    const auto native = NativePath(path);
    if (!native) return result;
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExA(native->c_str(), GetFileExInfoStandard, &data)) return result;
    result.exists = true;
    result.is_folder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    result.hidden = (data.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) != 0;
    result.read_only = (data.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
    if (!result.is_folder) {
        result.size = static_cast<std::uint64_t>(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
    }
    return result;
}

std::string Files::FullPathName(std::string_view path) const {
    const auto native = NativePath(path);
    if (!native) return {};
    std::string buffer(MAX_PATH, '\0');
    for (;;) {
        const DWORD length =
            GetFullPathNameA(native->c_str(), static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
        if (length == 0) return {};
        if (length < buffer.size()) {
            buffer.resize(length);
            return buffer;
        }
        buffer.resize(length);  // too small: length is the size needed, with the NUL
    }
}

namespace {

// The path of an open file or folder, every link and reparse point on the way resolved.
std::optional<std::string> FinalPathOf(HANDLE handle) {
    std::string final_path(MAX_PATH, '\0');
    for (;;) {
        const DWORD length =
            GetFinalPathNameByHandleA(handle, final_path.data(), static_cast<DWORD>(final_path.size()),
                                      FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length == 0) return std::nullopt;
        const bool fitted = length < final_path.size();
        final_path.resize(length);  // too small: length is the size needed, with the NUL
        if (fitted) break;
    }
    // The final path comes in its long form: "\\?\C:\..." or "\\?\UNC\server\share\...".
    constexpr std::string_view kUnc = "\\\\?\\UNC\\";
    constexpr std::string_view kLong = "\\\\?\\";
    if (final_path.starts_with(kUnc)) return "\\\\" + final_path.substr(kUnc.size());
    if (final_path.starts_with(kLong)) return final_path.substr(kLong.size());
    return final_path;
}

}  // namespace

std::optional<std::string> Files::ResolvedPath(std::string_view path) const {
    const auto native = NativePath(path);
    if (!native) return std::nullopt;
    // No access is asked for, so a file in use opens too; a folder opens only with backup semantics.
    const win32::UniqueHandle handle(
        CreateFileA(native->c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!handle.valid()) return std::nullopt;
    return FinalPathOf(handle.get());
}

namespace {

bool IsMissing(DWORD code) {
    return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND || code == ERROR_INVALID_DRIVE ||
           code == ERROR_INVALID_NAME;
}

// A missing file is the caller's to word; one that exists but cannot be opened or read says so.
SystemError ReadFailure(std::string_view path, DWORD code) {
    if (IsMissing(code)) return win32::ErrorOf(code);
    return win32::ErrorOf(code, OpenError(path, code));
}

// Opens path for reading.
Result<win32::UniqueHandle> OpenForReading(const std::optional<std::string>& native, std::string_view path,
                                           DWORD access, DWORD share, DWORD flags) {
    if (!native) return SystemError{ErrorKind::kNotFound, ERROR_INVALID_NAME};
    win32::UniqueHandle opened(CreateFileA(native->c_str(), access, share, nullptr, OPEN_EXISTING,
                                           FILE_ATTRIBUTE_NORMAL | flags, nullptr));
    if (opened.valid()) return opened;
    const DWORD code = GetLastError();
    if (IsMissing(code)) return win32::ErrorOf(code);
    // A folder cannot be opened this way; it is no file to read.
    const DWORD attributes = GetFileAttributesA(native->c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return SystemError{ErrorKind::kNotFound, static_cast<int>(code)};
    return ReadFailure(path, code);
}

// Sharing that lets a program that holds the file open for writing (a log, a queue file) go on.
constexpr DWORD kShareWithWriters = FILE_SHARE_READ | FILE_SHARE_WRITE;

// A file opened for reading as the sharing asks. By default other readers may share the file and
// a writer may not, so we never read a half-written file. Full sharing reads a file its owner keeps
// open, as the owner allows.
Result<win32::UniqueHandle> OpenToRead(const std::optional<std::string>& native, std::string_view path,
                                       Sharing sharing) {
    const bool full = sharing == Sharing::kFullSharing;
    return OpenForReading(native, path, full ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ,
                          full ? kShareWithWriters | FILE_SHARE_DELETE : FILE_SHARE_READ,
                          FILE_FLAG_SEQUENTIAL_SCAN);
}

// The size of an open file.
Result<std::uint64_t> SizeOf(HANDLE file, std::string_view path) {
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file, &size)) return ReadFailure(path, GetLastError());
    return static_cast<std::uint64_t>(size.QuadPart);
}

// Up to bytes.size() bytes from offset; bytes is cut to what was there (a file cut meanwhile gives
// what is left).
Result<void> ReadAt(HANDLE file, std::string_view path, std::uint64_t offset, std::string& bytes) {
    LARGE_INTEGER start{};
    start.QuadPart = static_cast<LONGLONG>(offset);
    if (!SetFilePointerEx(file, start, nullptr, FILE_BEGIN)) return ReadFailure(path, GetLastError());
    std::size_t got = 0;
    if (const DWORD code = win32::ReadUpTo(file, bytes.data(), bytes.size(), got); code != ERROR_SUCCESS)
        return ReadFailure(path, code);
    bytes.resize(got);
    return {};
}

LocalTime LocalTimeOf(const FILETIME& utc) {
    FILETIME local{};
    SYSTEMTIME parts{};
    if (!FileTimeToLocalFileTime(&utc, &local) || !FileTimeToSystemTime(&local, &parts)) return {};
    // The conversion applies the bias in force now, so the offset is the one it used.
    const auto ticks = [](const FILETIME& f) {
        return static_cast<std::int64_t>(static_cast<std::uint64_t>(f.dwHighDateTime) << 32 |
                                         f.dwLowDateTime);
    };
    return win32::LocalTimeOf(parts, static_cast<int>((ticks(local) - ticks(utc)) / 600000000));
}

}  // namespace

Result<std::string> Files::ReadFile(std::string_view path, Sharing sharing) const {
    Result<win32::UniqueHandle> opened = OpenToRead(NativePath(path), path, sharing);
    if (!opened.ok()) return std::move(opened).Error();
    const HANDLE file = opened.Value().get();
    std::string contents;
    LARGE_INTEGER size{};
    if (GetFileSizeEx(file, &size) && size.QuadPart > 0)
        contents.resize(static_cast<std::size_t>(size.QuadPart));
    std::size_t filled = 0;
    for (;;) {
        if (filled == contents.size()) contents.resize(filled + 65536);  // the file may have grown
        std::size_t got = 0;
        if (const DWORD code = win32::ReadUpTo(file, contents.data() + filled, contents.size() - filled, got);
            code != ERROR_SUCCESS) {
            return ReadFailure(path, code);
        }
        if (got == 0) break;
        filled += got;
    }
    contents.resize(filled);
    return contents;
}

Result<FilePiece> Files::ReadFileTail(std::string_view path, std::uint64_t max_bytes) const {
    Result<win32::UniqueHandle> opened =
        OpenForReading(NativePath(path), path, GENERIC_READ, kShareWithWriters, 0);
    if (!opened.ok()) return std::move(opened).Error();
    const HANDLE file = opened.Value().get();
    const Result<std::uint64_t> size = SizeOf(file, path);
    if (!size.ok()) return size.Error();
    FilePiece tail;
    tail.file_size = size.Value();
    const std::uint64_t start = tail.file_size > max_bytes ? tail.file_size - max_bytes : 0;
    tail.bytes.resize(static_cast<std::size_t>(tail.file_size - start));
    if (Result<void> read = ReadAt(file, path, start, tail.bytes); !read.ok()) return std::move(read).Error();
    return tail;
}

Result<FilePiece> Files::ReadFileRange(std::string_view path, std::uint64_t offset,
                                       std::uint64_t max_bytes) const {
    Result<win32::UniqueHandle> opened =
        OpenForReading(NativePath(path), path, GENERIC_READ, kShareWithWriters | FILE_SHARE_DELETE, 0);
    if (!opened.ok()) return std::move(opened).Error();
    const HANDLE file = opened.Value().get();
    const Result<std::uint64_t> size = SizeOf(file, path);
    if (!size.ok()) return size.Error();
    FilePiece range;
    range.file_size = size.Value();
    if (offset >= range.file_size) return range;
    range.bytes.resize(static_cast<std::size_t>(std::min(max_bytes, range.file_size - offset)));
    if (Result<void> read = ReadAt(file, path, offset, range.bytes); !read.ok())
        return std::move(read).Error();
    return range;
}

Result<void> Files::ReadFileInPieces(std::string_view path,
                                     const std::function<void(std::string_view piece)>& consume) const {
    Result<win32::UniqueHandle> opened =
        OpenForReading(NativePath(path), path, GENERIC_READ, kShareWithWriters, FILE_FLAG_SEQUENTIAL_SCAN);
    if (!opened.ok()) return std::move(opened).Error();
    std::string piece(1 << 20, '\0');
    for (;;) {
        std::size_t got = 0;
        if (const DWORD code = win32::ReadUpTo(opened.Value().get(), piece.data(), piece.size(), got);
            code != ERROR_SUCCESS) {
            return ReadFailure(path, code);
        }
        if (got == 0) break;
        consume(std::string_view(piece.data(), got));
        if (got < piece.size()) break;
    }
    return {};
}

Result<std::unique_ptr<FileReader>> Files::OpenFileReader(std::string_view path, Sharing sharing) const {
    Result<win32::UniqueHandle> opened = OpenToRead(NativePath(path), path, sharing);
    if (!opened.ok()) return std::move(opened).Error();
    const Result<std::uint64_t> size = SizeOf(opened.Value().get(), path);
    if (!size.ok()) return size.Error();
    return win32::MakeFileReader(std::move(opened).Value(), size.Value());
}

Result<Files::FileInFolder> Files::OpenFileInside(std::string_view folder, std::string_view path,
                                                  std::string_view index_name) const {
    FileInFolder result;
    std::string opened_path(path);
    Result<win32::UniqueHandle> opened =
        OpenToRead(NativePath(opened_path), opened_path, Sharing::kDenyWriters);
    // A folder does not open this way; it stands for its index file.
    if (!opened.ok() && opened.Failed(ErrorKind::kNotFound) && FolderExists(opened_path)) {
        opened_path += IsSeparator(opened_path.back()) ? "" : "\\";
        opened_path += index_name;
        result.is_index = true;
        opened = OpenToRead(NativePath(opened_path), opened_path, Sharing::kDenyWriters);
    }
    if (!opened.ok()) {
        // A name Windows cannot hold ("<", ":" in a name) names no file either.
        const int code = opened.Error().code;
        if (IsMissing(static_cast<DWORD>(code))) return SystemError{ErrorKind::kNotFound, code};
        return std::move(opened).Error();
    }
    const Result<std::uint64_t> size = SizeOf(opened.Value().get(), opened_path);
    if (!size.ok()) return size.Error();
    // Judged on the handle that is read, so a link changed after the open cannot lead outside.
    const auto real = FinalPathOf(opened.Value().get());
    const auto resolved_folder = ResolvedPath(folder);
    if (real && resolved_folder && text::IsInsideFolder(*resolved_folder, *real, FileNamesIgnoreCase()))
        result.reader = win32::MakeFileReader(std::move(opened).Value(), size.Value());
    return result;
}

Result<std::vector<FolderEntry>> Files::ListFolder(std::string_view folder) const {
    const auto native = NativePath(folder);
    if (!native) return SystemError{ErrorKind::kNotFound, ERROR_INVALID_NAME};
    const std::string pattern = *native + (IsSeparator(native->back()) ? "*" : "\\*");
    WIN32_FIND_DATAA found{};
    std::vector<FolderEntry> entries;
    const win32::UniqueFindHandle search(FindFirstFileA(pattern.c_str(), &found));
    if (!search.valid()) {
        // Nothing matched: an empty drive root has not even "." and "..".
        const DWORD code = GetLastError();
        const DWORD attributes = GetFileAttributesA(native->c_str());
        if (code == ERROR_FILE_NOT_FOUND && attributes != INVALID_FILE_ATTRIBUTES &&
            (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
            return entries;
        return win32::ErrorOf(code);
    }
    do {
        const std::string_view name = found.cFileName;
        if (name == "." || name == "..") continue;
        FolderEntry item;
        item.name = std::string(name);
        item.is_folder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        item.hidden = (found.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) != 0;
        item.system = (found.dwFileAttributes & FILE_ATTRIBUTE_SYSTEM) != 0;
        item.read_only = (found.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
        item.size = static_cast<std::uint64_t>(found.nFileSizeHigh) << 32 | found.nFileSizeLow;
        item.modified = LocalTimeOf(found.ftLastWriteTime);
        entries.push_back(std::move(item));
    } while (FindNextFileA(search.get(), &found));
    return entries;
}

Result<DiskSpace> Files::DiskSpaceOf(std::string_view path) const {
    const auto native = NativePath(path);
    if (!native) return SystemError{ErrorKind::kNotFound, ERROR_INVALID_NAME};
    ULARGE_INTEGER available{};
    ULARGE_INTEGER total{};
    if (!GetDiskFreeSpaceExA(native->c_str(), &available, &total, nullptr)) return win32::LastError();
    DiskSpace space;
    space.free = static_cast<std::int64_t>(available.QuadPart);
    space.total = static_cast<std::int64_t>(total.QuadPart);
    return space;
}

namespace {

SystemError ChangeFailure(std::string_view what, std::string_view path, DWORD code) {
    return win32::ErrorOf(
        code, std::string(what) + " \"" + std::string(path) + "\". " + win32::SystemMessage(code));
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
    if (!native) {
        return SystemError{ErrorKind::kNotFound, ERROR_PATH_NOT_FOUND,
                           "Cannot create file \"" + std::string(path) + "\". The folder does not exist."};
    }
    const std::string folder = native->substr(0, FolderLength(*native));
    const std::string name = native->substr(folder.size());
    RemoveStaleTemporaryFiles(folder, name);
    std::string temp;
    DWORD failure = ERROR_SUCCESS;
    std::optional<PrivateSecurity> security;
    if (owner_only) {
        security.emplace();
        if (security->Failure() != ERROR_SUCCESS)
            return ChangeFailure("Cannot create file", path, security->Failure());
    }
    // A rename keeps the temporary file's own access list, so the private one holds at its place.
    win32::UniqueHandle file =
        CreateTemporaryFile(folder, name, temp, failure, security ? security->Attributes() : nullptr);
    if (!file.valid()) return ChangeFailure("Cannot create file", path, failure);
    // Before a byte of the contents is in it.
    if (security) {
        if (const DWORD denied = security->SetOn(temp); denied != ERROR_SUCCESS) {
            file.Reset();
            DeleteFileA(temp.c_str());
            return ChangeFailure("Cannot create file", path, denied);
        }
    }
    // A hidden or system file stays so after the replacement.
    const DWORD old_attributes = GetFileAttributesA(native->c_str());
    const DWORD kept = old_attributes == INVALID_FILE_ATTRIBUTES
                           ? 0
                           : old_attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);

    failure = WriteAll(file.get(), contents);
    // Closed before the move, which fails while the file is open without delete sharing.
    file.Reset();
    if (failure == ERROR_SUCCESS && kept != 0) SetFileAttributesA(temp.c_str(), kept);
    if (failure == ERROR_SUCCESS &&
        !MoveFileExA(temp.c_str(), native->c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        failure = GetLastError();
    }
    if (failure != ERROR_SUCCESS) {
        if (kept != 0) SetFileAttributesA(temp.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(temp.c_str());
        return ChangeFailure("Cannot write file", path, failure);
    }
    return {};
}

Result<void> Files::AppendToFile(std::string_view path, std::string_view bytes) const {
    const auto native = NativePath(path);
    if (!native || bytes.size() > 0x7FFFFFFFu) {
        return SystemError{ErrorKind::kInvalidInput, ERROR_INVALID_NAME,
                           "Cannot open file \"" + std::string(path) + "\". The name is not valid."};
    }
    // With FILE_APPEND_DATA alone every write goes to the end of the file in one step, so no other
    // append lands inside these bytes; readers and other appenders share the file meanwhile.
    win32::UniqueHandle file(CreateFileA(native->c_str(), FILE_APPEND_DATA,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                         OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) return ChangeFailure("Cannot open file", path, GetLastError());
    DWORD written = 0;
    // A second write for the rest could land after another's: a short write is a failure.
    if (!WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
        written != bytes.size()) {
        return ChangeFailure("Cannot write file", path, written == 0 ? GetLastError() : ERROR_DISK_FULL);
    }
    return {};
}

Result<void> Files::RemoveFile(std::string_view path) const {
    const auto native = NativePath(path);
    if (!native) return ChangeFailure("Cannot delete file", path, ERROR_PATH_NOT_FOUND);
    if (!DeleteFileA(native->c_str())) return ChangeFailure("Cannot delete file", path, GetLastError());
    return {};
}

Result<void> Files::RemoveFolder(std::string_view path) const {
    const auto native = NativePath(path);
    if (!native) return ChangeFailure("Cannot remove folder", path, ERROR_PATH_NOT_FOUND);
    if (!RemoveDirectoryA(native->c_str()))
        return ChangeFailure("Cannot remove folder", path, GetLastError());
    return {};
}

Result<void> Files::CreateFolder(std::string_view path) const {
    const auto native = NativePath(path);
    if (!native) return ChangeFailure("Cannot create folder", path, ERROR_INVALID_NAME);
    if (!CreateDirectoryA(native->c_str(), nullptr))
        return ChangeFailure("Cannot create folder", path, GetLastError());
    return {};
}

std::string Files::CurrentFolder() const {
    const DWORD needed = GetCurrentDirectoryA(0, nullptr);
    if (needed == 0) return {};
    std::string buffer(needed, '\0');
    const DWORD length = GetCurrentDirectoryA(needed, buffer.data());
    buffer.resize(length < needed ? length : 0);
    return buffer;
}

bool FileNamesIgnoreCase() {
    return true;
}

std::string ExecutablePath() {
    std::string buffer(MAX_PATH, '\0');
    for (;;) {
        const DWORD length = GetModuleFileNameA(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) return {};
        if (length < buffer.size()) {
            buffer.resize(length);
            return buffer;
        }
        buffer.resize(buffer.size() * 2);  // truncated: try a larger buffer
    }
}

}  // namespace platform
