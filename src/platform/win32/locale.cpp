// The code page and date and time formats of the user's locale, en-US where the system gives none.
#include <windows.h>

#include <optional>

#include "platform/locale.h"
#include "platform/settings_text.h"

namespace platform {
namespace {

std::optional<std::string> Info(LCTYPE type) {
    char buffer[256];
    const int length = GetLocaleInfoA(LOCALE_USER_DEFAULT, type, buffer, sizeof buffer);
    if (length <= 1) return std::nullopt;  // the count includes the terminating NUL
    return std::string(buffer, static_cast<std::size_t>(length - 1));
}

void Take(LCTYPE type, std::string& into) {
    if (auto value = Info(type)) into = std::move(*value);
}

void TakeFirst(LCTYPE type, char& into) {
    if (const auto value = Info(type)) into = (*value)[0];
}

static_assert(LOCALE_SABBREVMONTHNAME12 == LOCALE_SABBREVMONTHNAME1 + 11);
static_assert(LOCALE_SMONTHNAME12 == LOCALE_SMONTHNAME1 + 11);
static_assert(LOCALE_SABBREVDAYNAME7 == LOCALE_SABBREVDAYNAME1 + 6);

}  // namespace

int AnsiCodePage() {
    return static_cast<int>(GetACP());
}

LocaleFormats SystemLocaleFormats() {
    LocaleFormats f;
    f.short_date = "M/d/yyyy";
    f.long_time = "h:mm:ss tt";
    f.short_month_names = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                           "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    f.long_month_names = {"January", "February", "March",     "April",   "May",      "June",
                          "July",    "August",   "September", "October", "November", "December"};
    f.short_day_names = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

    Take(LOCALE_SSHORTDATE, f.short_date);
    Take(LOCALE_STIMEFORMAT, f.long_time);
    TakeFirst(LOCALE_SDATE, f.date_separator);
    TakeFirst(LOCALE_STIME, f.time_separator);
    for (LCTYPE i = 0; i < 12; ++i) {
        Take(LOCALE_SABBREVMONTHNAME1 + i, f.short_month_names[i]);
        Take(LOCALE_SMONTHNAME1 + i, f.long_month_names[i]);
    }
    // The system's week starts on Monday (DAYNAME1), ours on Sunday.
    Take(LOCALE_SABBREVDAYNAME7, f.short_day_names[0]);
    for (LCTYPE i = 0; i < 6; ++i)
        Take(LOCALE_SABBREVDAYNAME1 + i, f.short_day_names[i + 1]);
    return f;
}

std::string FileNameCharset() {
    // The files layer calls the ANSI functions, which take names in the system's code page.
    return "CP" + std::to_string(AnsiCodePage());
}

}  // namespace platform
