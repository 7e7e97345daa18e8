// Names that stand for one file or folder.
#include "text/path_component.h"

namespace text {

bool IsOnePathComponent(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (const char c : name) {
        if (static_cast<unsigned char>(c) < 32 || c == 127 || c == '\\' || c == '/' || c == ':') return false;
    }
    return true;
}

}  // namespace text
