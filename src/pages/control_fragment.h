// The server control fragment of the web root, with what only the server knows filled in: the
// loader choice, offered only where the installation has a loader.
#pragma once

#include <string>

#include "pages/page_request.h"

namespace pages {

// Where the fragment wants the loader choice.
inline constexpr std::string_view kLoaderMarker = "<!--##loader##-->";

// The fragment's text with its loader marker replaced: by the loader check box when Corvane's folder
// holds loader.exe, else by nothing.
std::string FillControlFragment(const PageRequest& request, std::string fragment);

}  // namespace pages
