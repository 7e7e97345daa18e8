// Who else but this program's account may open a file: the test of the private files' access.
#pragma once

#include <string>

namespace test_files {

// Empty when only the account this process runs as (and, on Windows, the Administrators) may
// open the file; otherwise what lets someone else in, or why it cannot be told.
std::string AccessBeyondOwner(const std::string& path);

// Whether the file system shows a file's access as it was set: not so under Wine, which keeps no
// access list of a file on a Unix file system; only Windows shows the private files' lists.
bool AccessIsShown();

}  // namespace test_files
