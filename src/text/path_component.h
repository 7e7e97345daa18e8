// Names from a request that stand for exactly one file or folder, and whether a path lies inside a
// folder.
#pragma once

#include <string_view>
#include <vector>

namespace text {

// Not empty, not "." or "..", and free of "\", "/", ":" and control characters, so the name can
// only ever name something inside the folder it is joined to.
bool IsOnePathComponent(std::string_view name);

// The names of a path between its separators ("\" and "/").
std::vector<std::string_view> PathComponents(std::string_view path);

// True when path lies inside folder or is the folder; both are full paths, compared component by
// component (so a sibling whose name starts with the folder's name is outside), without regard to
// case when asked.
bool IsInsideFolder(std::string_view folder, std::string_view path, bool ignore_case);

}  // namespace text
