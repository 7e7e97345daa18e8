// A part's type as people name it: "PDF document", not "APPLICATION/PDF".
#pragma once

#include <string>
#include <string_view>

namespace pages {

// The type ("APPLICATION/PDF", any letter case, parameters cut off) in words; a type without
// words of its own is named by its kind ("Image (image/x-icon)"), else given in lower case.
std::string MimeTypeInWords(std::string_view type);

}  // namespace pages
