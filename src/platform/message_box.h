// A modal error message for the operator: a message box on Windows, standard error elsewhere.
// Any thread may show one; it returns when the operator has closed it.
#pragma once

#include <string_view>

namespace platform {

void ShowErrorBox(std::string_view title, std::string_view text);

}  // namespace platform
