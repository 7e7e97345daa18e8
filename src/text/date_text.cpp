// Dates in the form of RFC 822.
#include "text/date_text.h"

#include <cstdio>
#include <cstdlib>

namespace text {

std::string FormatRfc822Date(const platform::LocalTime& time) {
    static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const int offset = std::abs(time.utc_offset_minutes);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%s, %d %s %04d %02d:%02d:%02d %c%02d%02d",
                  kDays[(time.day_of_week % 7 + 7) % 7], time.day, kMonths[(time.month + 11) % 12], time.year,
                  time.hour, time.minute, time.second, time.utc_offset_minutes < 0 ? '-' : '+',
                  offset / 60 % 100, offset % 60);
    return buffer;
}

}  // namespace text
