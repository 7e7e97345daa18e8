// Who else but this program's account may open a file: the test of the private files' access.
#pragma once

#include <string>

namespace test_files {

// Empty when only the account this process runs as (and, on Windows, the Administrators) may
// open the file; otherwise what lets someone else in, or why it cannot be told.
std::string AccessBeyondOwner(const std::string& path);

}  // namespace test_files
