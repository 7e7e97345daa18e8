// The console the process was started with.
#pragma once

#include <string_view>

namespace platform {

// Writes all of the text to the process's standard output, however long it makes the caller wait
// (on Windows each LF as CR LF, as the C library's text mode writes it); false when it takes no
// more (a pipe whose reader went away, which never ends the process).
bool WriteStandardOutput(std::string_view text);

// Lets go of the console when the system made it for this process alone (a console program
// started from the desktop), so a program that shows a window leaves no empty console behind; a
// console the process shares with the shell that started it stays.
void ReleaseConsoleMadeForThisProcess();

}  // namespace platform
