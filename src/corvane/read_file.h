// The whole of a file as text.
#pragma once

#include <string>
#include <string_view>

#include "platform/files.h"

namespace corvane {

// The file's text up to its first NUL byte; empty when the name is empty or the file cannot be opened.
std::string ReadFileToString(const platform::Files& files, std::string_view file_name);

}  // namespace corvane
