// Corvane's log lines as the log pages show them: the stamp a line starts with (YYYYMMDD HHMMSS,
// alone or after a one-letter code) written as 2027-01-04 10:43:45; the files keep theirs.
#pragma once

#include <string>
#include <string_view>

namespace pages {

// The line with its stamp written out; a line without a stamp, or with one that is no real date
// and time, stays as it is.
std::string ShownLogLine(std::string_view line);

// Each line of the text (ended by CR LF or LF, kept as they are) as ShownLogLine shows it.
std::string ShownLogLines(std::string_view text);

}  // namespace pages
