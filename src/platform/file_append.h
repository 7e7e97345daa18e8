// Appending to a log file that several threads (and programs) write: each call is one write at the
// file's end, so lines written whole by separate calls never interleave.
#pragma once

#include <string>
#include <string_view>

#include "platform/files.h"

namespace platform {

// Appends text in one write, creating the file when it is missing; false with the reason in error.
bool AppendToFile(const Files& files, std::string_view path, std::string_view text,
                  std::string* error = nullptr);

}  // namespace platform
