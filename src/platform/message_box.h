// Modal messages for the operator: message boxes on Windows, standard error (errors) and standard
// output elsewhere. Any thread may show one; it returns when the operator has closed it.
#pragma once

#include <string_view>

namespace platform {

void ShowErrorBox(std::string_view title, std::string_view text);
void ShowInformationBox(std::string_view title, std::string_view text);

}  // namespace platform
