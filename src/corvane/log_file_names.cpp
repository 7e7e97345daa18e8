// Corvane names its log files by date: a pattern's markers become the year, month, day or week.
#include "corvane/log_file_names.h"

#include <cstdint>

#include "text/text.h"

namespace corvane {
namespace {

constexpr std::size_t kMaxPath = 255;

struct Date {
    std::int64_t year;
    int month;  // 1 to 12
    int day;    // 1 to 31
};

// Days since 1 January 1970 in the proleptic Gregorian calendar (H. Hinnant's days_from_civil).
std::int64_t DaysFromCivil(const Date& date) {
    const std::int64_t y = date.month <= 2 ? date.year - 1 : date.year;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t year_of_era = y - era * 400;
    const std::int64_t shifted_month = date.month > 2 ? date.month - 3 : date.month + 9;
    const std::int64_t day_of_year = (153 * shifted_month + 2) / 5 + date.day - 1;
    const std::int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
    return era * 146097 + day_of_era - 719468;
}

Date CivilFromDays(std::int64_t days) {
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const std::int64_t day_of_era = days - era * 146097;
    const std::int64_t year_of_era =
        (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
    const std::int64_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    const std::int64_t shifted_month = (5 * day_of_year + 2) / 153;
    const int day = static_cast<int>(day_of_year - (153 * shifted_month + 2) / 5 + 1);
    const int month = static_cast<int>(shifted_month < 10 ? shifted_month + 3 : shifted_month - 9);
    return {year_of_era + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

bool IsLeapYear(std::int64_t year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(std::int64_t year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

Date MonthsBack(const Date& date, std::int64_t months) {
    const std::int64_t index = date.year * 12 + (date.month - 1) - months;
    const std::int64_t year = index >= 0 ? index / 12 : (index - 11) / 12;
    const int month = static_cast<int>(index - year * 12) + 1;
    const int day = date.day < DaysInMonth(year, month) ? date.day : DaysInMonth(year, month);
    return {year, month, day};
}

// ISO 8601: weeks start on Monday, and week 1 is the one that holds the year's first Thursday.
int IsoWeek(const Date& date) {
    const std::int64_t days = DaysFromCivil(date);
    // 1 January 1970 was a Thursday; ISO weekdays run from 1 (Monday) to 7 (Sunday).
    const std::int64_t remainder = (days + 3) % 7;
    const std::int64_t weekday = (remainder < 0 ? remainder + 7 : remainder) + 1;
    const std::int64_t thursday = days - weekday + 4;
    const Date thursday_date = CivilFromDays(thursday);
    const std::int64_t day_of_year = thursday - DaysFromCivil({thursday_date.year, 1, 1});
    return static_cast<int>(day_of_year / 7 + 1);
}

// Decimal with a leading zero when there is one digit; a sign stays in front of that zero.
std::string TwoDigits(std::int64_t value) {
    const std::int64_t magnitude = value < 0 ? -value : value;
    std::string digits = std::to_string(magnitude);
    if (digits.size() == 1) digits.insert(digits.begin(), '0');
    return value < 0 ? "-" + digits : digits;
}

struct ModuleLog {
    std::string_view key;
    std::string LogPatterns::*pattern;
};

constexpr ModuleLog kModuleLogs[] = {
    {"core", &LogPatterns::core},         {"smtps", &LogPatterns::smtp_server},
    {"smtpe", &LogPatterns::smtp_e2e},    {"smtpc", &LogPatterns::smtp_relay},
    {"pop3", &LogPatterns::pop3},         {"imap", &LogPatterns::imap},
    {"maiser", &LogPatterns::maiser},     {"junkward", &LogPatterns::junkward},
    {"holdgate", &LogPatterns::holdgate}, {"scanmoat", &LogPatterns::scanmoat},
};

}  // namespace

std::string ExpandLogFileName(std::string_view pattern, int periods_back, int week_offset,
                              const platform::LocalTime& today) {
    Date date{today.year, today.month, today.day};
    const std::int64_t n = periods_back;
    if (n != 0) {
        if (pattern.find("~D") != std::string_view::npos) {
            date = CivilFromDays(DaysFromCivil(date) - n);
        } else if (pattern.find("~W") != std::string_view::npos) {
            date = CivilFromDays(DaysFromCivil(date) - 7 * n);
        } else if (pattern.find("~M") != std::string_view::npos) {
            date = MonthsBack(date, n);
        } else if (pattern.find("~Y") != std::string_view::npos) {
            date = MonthsBack(date, 12 * n);
        }
    }

    const std::int64_t year_digits = (date.year % 100 + 100) % 100;
    const std::int64_t week = static_cast<std::int64_t>(IsoWeek(date)) - week_offset;

    std::string name = text::ReplaceAll(pattern, "~Y", TwoDigits(year_digits), true);
    name = text::ReplaceAll(name, "~M", TwoDigits(date.month));
    name = text::ReplaceAll(name, "~D", TwoDigits(date.day));
    name = text::ReplaceAll(name, "~W", TwoDigits(week));
    return text::CutTo(name, kMaxPath);
}

std::string LogFileNameFor(const CorvaneContext& context, std::string_view module_key, int periods_back) {
    return LogFileNameFor(*context.Settings(), module_key, periods_back, context.clock.Now());
}

std::string LogFileNameFor(const CorvaneSettings& settings, std::string_view module_key, int periods_back,
                           const platform::LocalTime& today) {
    for (const auto& module : kModuleLogs) {
        if (module.key != module_key) continue;
        // Corvane numbers its week files from 00, one below the ISO week.
        return ExpandLogFileName(settings.Logs.*module.pattern, periods_back, 1, today);
    }
    return {};
}

}  // namespace corvane
