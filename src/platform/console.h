// The console of the program that started this one.
#pragma once

namespace platform {

// Windows builds the program for the window subsystem, so that a start from Explorer opens no
// console; the console front end and the command-line tools then write to the console of the
// cmd or PowerShell that started them. Standard handles the starter gave (pipes, files) stay.
// POSIX: the terminal is there already; nothing to do.
void AttachToParentConsole();

}  // namespace platform
