// Corvane names its log files by date: a pattern's markers become the year, month, day or week.
#include "corvane/log_file_names.h"

#include <cstdint>
#include <iterator>

#include "text/civil_date.h"
#include "text/text.h"

namespace corvane {
namespace {

constexpr std::size_t kMaxPath = 255;

using Date = text::CivilDate;
using text::CivilFromDays;
using text::DaysFromCivil;
using text::DaysInMonth;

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

std::span<const std::string_view> LogModuleKeys() {
    static constexpr std::string_view kKeys[] = {"core", "smtps",  "smtpe",    "smtpc",    "pop3",
                                                 "imap", "maiser", "junkward", "holdgate", "scanmoat"};
    static_assert(std::size(kKeys) == std::size(kModuleLogs));
    return kKeys;
}

std::string LogFileNameFor(const CorvaneContext& context, std::string_view module_key, int periods_back) {
    return LogFileNameFor(*context.Settings(), module_key, periods_back, context.machine.clock.Now());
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
