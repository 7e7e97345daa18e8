// The text of settings files in the forms an editor saves them: with a byte-order mark of UTF-8,
// UTF-16 LE or UTF-16 BE (as Notepad writes them), UTF-8 without one, or the system's code page.
#pragma once

#include <string>
#include <string_view>

#include "platform/result.h"

namespace platform {

// The program's own settings (http.ini), whose values are mostly paths: in the form the files
// layer hands names to the system (Windows: the system's code page, which the ANSI file API takes;
// POSIX: UTF-8, as the file names are). A marked file and one that is UTF-8 with other characters
// than ASCII are converted; any other is taken as it is, in the system's code page. Fails, with the
// reason, when the form cannot hold a character of the text.
Result<std::string> SettingsFileText(std::string_view bytes);

// Corvane's files, which are in the system's code page: one that a byte-order mark names UTF-8 or
// UTF-16 is converted to it (a character the code page cannot hold is left out); any other is
// taken as it is.
std::string SystemCodePageText(std::string_view bytes);

// The charset of file names as the files layer hands them to the system, by iconv's name.
std::string FileNameCharset();

}  // namespace platform
