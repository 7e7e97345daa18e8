// The system's code page and its date and time formats. POSIX: CORVANE_ACP (default 1252) and
// fixed en-US formats.
#pragma once

#include <array>
#include <string>

namespace platform {

int AnsiCodePage();

struct LocaleFormats {
    std::string short_date;  // for example M/d/yyyy
    std::string long_time;   // for example h:mm:ss tt
    char date_separator = '/';
    char time_separator = ':';
    std::array<std::string, 12> short_month_names;
    std::array<std::string, 12> long_month_names;
    std::array<std::string, 7> short_day_names;  // Sunday first

    bool operator==(const LocaleFormats&) const = default;
};

LocaleFormats SystemLocaleFormats();

}  // namespace platform
