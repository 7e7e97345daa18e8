// The pages' HTML as plain text, for comparing with what a test expects.
#pragma once

#include <string>

#include "pages/html.h"

namespace pages_testing {

inline std::string Text(pages::Markup fixed) {
    return std::string(fixed.view());
}
inline std::string Text(const pages::Html& html) {
    return html.str();
}

}  // namespace pages_testing
