// Dates as people write and read them, and as Corvane's files keep them: a form's date field
// sends 2027-01-11 (or the files' own 20270111), the files hold 20270111, pages show 2027-01-11.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pages {

// The date as Corvane's files keep it (YYYYMMDD), from 2027-01-11 or 20270111 naming a day of
// the Gregorian calendar; empty for an empty text; none for anything else.
std::optional<std::string> StoredDate(std::string_view typed);

// A stored YYYYMMDD as pages show it, 2027-01-11; any other text as it is.
std::string ShownDate(std::string_view stored);

}  // namespace pages
