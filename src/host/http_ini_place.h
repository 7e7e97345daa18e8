// Which http.ini the program reads: the one named on the command line, else the one beside the
// program, else the system's one of an installed build (POSIX: under the install prefix;
// Windows: in the package's settings folder under ProgramData).
#pragma once

#include <string>
#include <string_view>

#include "platform/files.h"

namespace host {

struct HostSetup;

// The folder part of a path with its trailing separator ("/" or "\"); empty for a bare name.
std::string FolderOf(std::string_view path);

// The system-wide http.ini of this build: from its install prefix on POSIX (for example
// /etc/corvane-http/http.ini), C:\ProgramData\Corvane web tools\http.ini on Windows.
std::string SystemHttpIniPath();

// The http.ini that a main window object made with this setup reads: http_ini_path when set;
// else http.ini in the program folder when it exists; else system_http_ini_path when set; else
// the program folder's. A file that does not exist means every key at its default.
std::string ChooseHttpIni(const HostSetup& setup, const platform::Files& files);

}  // namespace host
