// Folders the system names for every program.
#pragma once

#include <string>

namespace platform {

// Where programs keep the settings and data of the machine, for every user: Windows' ProgramData
// (C:\ProgramData\), with its trailing backslash; empty where the system names no such folder.
std::string MachineDataFolder();

}  // namespace platform
