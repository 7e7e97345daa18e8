// The console the process was started with.
#pragma once

namespace platform {

// Lets go of the console when the system made it for this process alone (a console program
// started from the desktop), so a program that shows a window leaves no empty console behind; a
// console the process shares with the shell that started it stays.
void ReleaseConsoleMadeForThisProcess();

}  // namespace platform
