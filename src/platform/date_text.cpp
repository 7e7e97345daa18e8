// Dates in the form of RFC 822 and in the pictures of the system's locale.
#include "platform/date_text.h"

#include <cstdio>
#include <cstdlib>

namespace platform {
namespace {

void AppendNumber(std::string& out, int value, int digits) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%0*d", digits, value);
    out += buffer;
}

// Out-of-range fields (a LocalTime filled by hand) pick no name rather than read past the table.
template <std::size_t N>
const std::string& NameAt(const std::array<std::string, N>& names, int index) {
    static const std::string kNone;
    return index >= 0 && static_cast<std::size_t>(index) < N ? names[static_cast<std::size_t>(index)] : kNone;
}

}  // namespace

std::string FormatRfc822Date(const LocalTime& time) {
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

std::string FormatLocalePicture(const LocalTime& time, const std::string& picture,
                                const LocaleFormats& formats) {
    std::string out;
    std::size_t i = 0;
    while (i < picture.size()) {
        const char c = picture[i];
        if (c == '\'') {
            // Quoted text runs to the next lone quote; a doubled quote, inside quoted text or
            // outside it, stands for one quote.
            if (i + 1 < picture.size() && picture[i + 1] == '\'') {
                out += '\'';
                i += 2;
                continue;
            }
            ++i;
            while (i < picture.size()) {
                if (picture[i] == '\'') {
                    if (i + 1 < picture.size() && picture[i + 1] == '\'') {
                        out += '\'';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                out += picture[i++];
            }
            continue;
        }
        std::size_t run = 1;
        while (i + run < picture.size() && picture[i + run] == c)
            ++run;
        const int digits = run >= 2 ? 2 : 1;
        switch (c) {
            case 'd':
                if (run >= 3) {
                    // The locale record holds only abbreviated day names, so dddd shows those too.
                    out += NameAt(formats.short_day_names, time.day_of_week);
                } else {
                    AppendNumber(out, time.day, digits);
                }
                break;
            case 'M':
                if (run >= 4) {
                    out += NameAt(formats.long_month_names, time.month - 1);
                } else if (run == 3) {
                    out += NameAt(formats.short_month_names, time.month - 1);
                } else {
                    AppendNumber(out, time.month, digits);
                }
                break;
            case 'y':
                if (run >= 3) {
                    AppendNumber(out, time.year, 4);
                } else {
                    AppendNumber(out, (time.year % 100 + 100) % 100, digits);
                }
                break;
            case 'h':
                AppendNumber(out, time.hour % 12 == 0 ? 12 : time.hour % 12, digits);
                break;
            case 'H':
                AppendNumber(out, time.hour, digits);
                break;
            case 'm':
                AppendNumber(out, time.minute, digits);
                break;
            case 's':
                AppendNumber(out, time.second, digits);
                break;
            case 't': {
                // The locale record carries no designators; these are the ones of en-US.
                const char* designator = time.hour < 12 ? "AM" : "PM";
                out += run >= 2 ? std::string(designator) : std::string(1, designator[0]);
                break;
            }
            default:
                out.append(run, c);
        }
        i += run;
    }
    return out;
}

std::string FormatLocaleDateTime(const LocalTime& time, const LocaleFormats& formats,
                                 bool omit_midnight_time) {
    std::string out = FormatLocalePicture(time, formats.short_date, formats);
    const bool midnight = time.hour == 0 && time.minute == 0 && time.second == 0 && time.millisecond == 0;
    if (omit_midnight_time && midnight) return out;
    out += ' ';
    out += FormatLocalePicture(time, formats.long_time, formats);
    return out;
}

}  // namespace platform
