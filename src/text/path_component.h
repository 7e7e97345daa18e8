// Names from a request that stand for exactly one file or folder.
#pragma once

#include <string_view>

namespace text {

// Not empty, not "." or "..", and free of "\", "/", ":" and control characters, so the name can
// only ever name something inside the folder it is joined to.
bool IsOnePathComponent(std::string_view name);

}  // namespace text
