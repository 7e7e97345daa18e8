// Playing Corvane until it is told to end, the way each platform's Corvane runs.
#pragma once

#include <string>

#include "options.h"

namespace standin {

// The installation folder when the command line names none: the program's own folder on Windows,
// where the stand-in stands in as corvane.exe; none on POSIX.
std::string DefaultFolder();

// Serves the installation until command 101, a stop request or the removal of the installation
// folder (and on Windows menu command 111 or the service's stop); returns the exit status.
int Play(const Options& options);

}  // namespace standin
