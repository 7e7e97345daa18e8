// What both backends of the files layer share.
#include "platform/files.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <random>

#include "platform/temporary_files.h"
#include "text/path_component.h"

namespace platform {

bool StampTellsText(const FileStamp& stamp, std::int64_t read_ns) {
    const std::int64_t changed_before = read_ns - kRacyWindowNs;
    return stamp.Known() && stamp.modified_ns < changed_before && stamp.changed_ns < changed_before;
}

std::int64_t WallClockNs() {
    return static_cast<std::int64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                         std::chrono::system_clock::now().time_since_epoch())
                                         .count());
}

bool Files::FileExists(std::string_view path) const {
    const FileInfo info = Stat(path);
    return info.exists && !info.is_folder;
}

bool Files::FolderExists(std::string_view path) const {
    const FileInfo info = Stat(path);
    return info.exists && info.is_folder;
}

std::optional<Files::ResolvedPlace> Files::ResolveInside(std::string_view folder,
                                                         std::string_view path) const {
    auto resolved_folder = ResolvedPath(folder);
    auto resolved_path = ResolvedPath(path);
    if (!resolved_folder || !resolved_path ||
        !text::IsInsideFolder(*resolved_folder, *resolved_path, FileNamesIgnoreCase()))
        return std::nullopt;
    return ResolvedPlace{std::move(*resolved_folder), std::move(*resolved_path)};
}

}  // namespace platform

namespace platform::temporary_files {
namespace {

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

bool IsLetterOrDigit(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0;
}

}  // namespace

std::string TemporaryNameFor(std::string_view name, std::string_view unique) {
    return "." + std::string(name) + "." + std::string(unique) + std::string(kSuffix);
}

bool IsTemporaryFileOf(std::string_view entry, std::string_view name) {
    if (entry.size() != name.size() + kUniqueLength + 2 + kSuffix.size() || entry.front() != '.' ||
        !entry.ends_with(kSuffix))
        return false;
    // The target's name in any letter case, as Windows would open it.
    if (!SameIgnoringCase(entry.substr(1, name.size()), name) || entry[name.size() + 1] != '.') return false;
    const std::string_view unique = entry.substr(name.size() + 2, kUniqueLength);
    return std::all_of(unique.begin(), unique.end(), IsLetterOrDigit);
}

std::string RandomUniquePart() {
    constexpr std::string_view kAlphabet = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device random;
    std::uniform_int_distribution<std::size_t> pick(0, kAlphabet.size() - 1);
    std::string unique(kUniqueLength, ' ');
    for (char& c : unique)
        c = kAlphabet[pick(random)];
    return unique;
}

}  // namespace platform::temporary_files
