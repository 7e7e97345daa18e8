// POSIX stands in for the Windows locale: the code page comes from CORVANE_ACP, the formats are
// those of en-US.
#include <cstdlib>

#include "platform/locale.h"
#include "platform/settings_text.h"

namespace platform {

int AnsiCodePage() {
    const char* value = std::getenv("CORVANE_ACP");
    if (value == nullptr) return 1252;
    char* end = nullptr;
    const long page = std::strtol(value, &end, 10);
    return (end != value && *end == '\0' && page > 0 && page < 65536) ? static_cast<int>(page) : 1252;
}

LocaleFormats SystemLocaleFormats() {
    LocaleFormats f;
    f.short_date = "M/d/yyyy";
    f.long_time = "h:mm:ss tt";
    f.date_separator = '/';
    f.time_separator = ':';
    f.short_month_names = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                           "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    f.long_month_names = {"January", "February", "March",     "April",   "May",      "June",
                          "July",    "August",   "September", "October", "November", "December"};
    f.short_day_names = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    return f;
}

std::string FileNameCharset() {
    // File names are bytes, which every system of today gives in UTF-8.
    return "UTF-8";
}

}  // namespace platform
