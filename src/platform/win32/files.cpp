// Files through the ANSI file API: paths go to the system as they are.
#include <windows.h>

#include <vector>

#include "platform/files.h"
#include "platform/win32/system_message.h"

namespace platform {
namespace {

const HANDLE kNoHandle = INVALID_HANDLE_VALUE;

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

std::string OpenError(std::string_view path, DWORD code) {
    return "Cannot open file \"" + std::string(path) + "\". " + win32::SystemMessage(code);
}

// The folder a temporary file beside path goes into; a root keeps its separator.
std::string FolderOf(const std::string& path) {
    for (std::size_t i = path.size(); i > 0; --i) {
        if (IsSeparator(path[i - 1])) return path.substr(0, i);
    }
    if (path.size() >= 2 && path[1] == ':') return path.substr(0, 2);
    return ".";
}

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

ReadStatus Files::ReadFile(std::string_view path, std::string& contents, std::string* error) const {
    contents.clear();
    const auto native = NativePath(path);
    if (!native) return ReadStatus::kNotFound;
    // Other readers may share the file; a writer may not, so we never read a half-written file.
    const HANDLE file = CreateFileA(native->c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == kNoHandle) {
        const DWORD code = GetLastError();
        if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND || code == ERROR_INVALID_DRIVE ||
            code == ERROR_INVALID_NAME) {
            return ReadStatus::kNotFound;
        }
        // A folder cannot be opened this way; it is no file to read.
        const DWORD attributes = GetFileAttributesA(native->c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            return ReadStatus::kNotFound;
        }
        if (error) *error = OpenError(path, code);
        return ReadStatus::kOpenFailed;
    }

    LARGE_INTEGER size{};
    if (GetFileSizeEx(file, &size) && size.QuadPart > 0) {
        contents.resize(static_cast<std::size_t>(size.QuadPart));
    }
    std::size_t filled = 0;
    for (;;) {
        if (filled == contents.size()) contents.resize(filled + 65536);  // the file may have grown
        const std::size_t room = contents.size() - filled;
        DWORD got = 0;
        if (!::ReadFile(file, contents.data() + filled,
                        room > (1u << 30) ? (1u << 30) : static_cast<DWORD>(room), &got, nullptr)) {
            const DWORD code = GetLastError();
            CloseHandle(file);
            contents.clear();
            if (error) *error = OpenError(path, code);
            return ReadStatus::kOpenFailed;
        }
        if (got == 0) break;
        filled += got;
    }
    CloseHandle(file);
    contents.resize(filled);
    return ReadStatus::kOk;
}

bool Files::ReplaceFileContents(std::string_view path, std::string_view contents, std::string* error) const {
    const auto native = NativePath(path);
    if (!native) {
        if (error) *error = "Cannot create file \"" + std::string(path) + "\". The folder does not exist.";
        return false;
    }
    char temp[MAX_PATH + 1] = {};
    if (GetTempFileNameA(FolderOf(*native).c_str(), "cvn", 0, temp) == 0) {
        const DWORD code = GetLastError();
        if (error) *error = "Cannot create file \"" + std::string(path) + "\". " + win32::SystemMessage(code);
        return false;
    }
    // A hidden or system file stays so after the replacement.
    const DWORD old_attributes = GetFileAttributesA(native->c_str());
    const DWORD kept = old_attributes == INVALID_FILE_ATTRIBUTES
                           ? 0
                           : old_attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);

    DWORD failure = ERROR_SUCCESS;
    const HANDLE file =
        CreateFileA(temp, GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == kNoHandle) {
        failure = GetLastError();
    } else {
        failure = WriteAll(file, contents);
        CloseHandle(file);
    }
    if (failure == ERROR_SUCCESS && kept != 0) SetFileAttributesA(temp, kept);
    if (failure == ERROR_SUCCESS &&
        !MoveFileExA(temp, native->c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        failure = GetLastError();
    }
    if (failure != ERROR_SUCCESS) {
        if (kept != 0) SetFileAttributesA(temp, FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(temp);
        if (error)
            *error = "Cannot write file \"" + std::string(path) + "\". " + win32::SystemMessage(failure);
        return false;
    }
    return true;
}

bool Files::CreateFolder(std::string_view path, std::string* error) const {
    const auto native = NativePath(path);
    if (native && CreateDirectoryA(native->c_str(), nullptr)) return true;
    if (error) {
        *error = "Cannot create folder \"" + std::string(path) + "\". " +
                 win32::SystemMessage(native ? GetLastError() : ERROR_INVALID_NAME);
    }
    return false;
}

std::string Files::CurrentFolder() const {
    const DWORD needed = GetCurrentDirectoryA(0, nullptr);
    if (needed == 0) return {};
    std::string buffer(needed, '\0');
    const DWORD length = GetCurrentDirectoryA(needed, buffer.data());
    buffer.resize(length < needed ? length : 0);
    return buffer;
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
