// Names that stand for one file or folder.
#include "text/path_component.h"

#include "text/control_characters.h"
#include "text/text.h"

namespace text {

bool IsOnePathComponent(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (const char c : name) {
        if (IsControlCharacter(c) || c == '\\' || c == '/' || c == ':') return false;
    }
    return true;
}

std::vector<std::string_view> PathComponents(std::string_view path) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/' || path[i] == '\\') {
            if (i > start) parts.push_back(path.substr(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}

bool IsInsideFolder(std::string_view folder, std::string_view path, bool ignore_case) {
    const auto folder_parts = PathComponents(folder);
    const auto path_parts = PathComponents(path);
    if (path_parts.size() < folder_parts.size()) return false;
    // Both paths must be of the same kind: a drive path is never inside a POSIX folder.
    const bool folder_rooted = !folder.empty() && (folder[0] == '/' || folder[0] == '\\');
    const bool path_rooted = !path.empty() && (path[0] == '/' || path[0] == '\\');
    if (folder_rooted != path_rooted) return false;
    for (std::size_t i = 0; i < folder_parts.size(); ++i) {
        const bool same =
            ignore_case ? EqualsIgnoreCase(folder_parts[i], path_parts[i]) : folder_parts[i] == path_parts[i];
        if (!same) return false;
    }
    return true;
}

}  // namespace text
