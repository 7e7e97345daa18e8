// The console of the program that started this one.
#pragma once

#include <string_view>

namespace platform {

// Windows builds the program for the window subsystem, so that a start from Explorer opens no
// console; the console front end and the command-line tools then write to the console of the
// cmd or PowerShell that started them. Standard handles the starter gave (pipes, files) stay.
// POSIX: the terminal is there already; nothing to do.
void AttachToParentConsole();

// Writes all of the text to the process's standard output, however long it makes the caller wait
// (on Windows each LF as CR LF, as the C library's text mode writes it); false when it takes no
// more (a pipe whose reader went away, which never ends the process).
bool WriteStandardOutput(std::string_view text);

}  // namespace platform
