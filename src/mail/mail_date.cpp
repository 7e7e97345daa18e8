// Mail header dates.
#include "mail/mail_date.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "text/civil_date.h"
#include "text/text.h"

namespace mail {
namespace {

// Upper case for ASCII and for the accented letters of the Western and Central European code
// pages, which sit 0x20 above their capitals there.
char LatinUpper(char c) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0xE0 && byte != 0xF7 && byte != 0xFF) return static_cast<char>(byte - 0x20);
    return text::ToUpperAscii(c);
}

std::string LatinUpper(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = LatinUpper(c);
    return out;
}

using MonthRow = std::array<std::string_view, 12>;
constexpr std::array<MonthRow, 6> kMonthRows = {{
    {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"},
    {"jan", "f\xE9v", "mar", "avr", "mai", "jun", "jul", "ao\xFB", "sep", "oct", "nov",
     "d\xE9"
     "c"},
    {"jan", "fev", "mar", "avr", "mai", "jun", "jul", "aou", "sep", "oct", "nov", "dec"},
    {"Jan", "Feb", "Mar", "Apr", "Mai", "Jun", "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"},
    {"Jan", "Feb", "M\xE4r", "Apr", "Mai", "Jun", "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"},
    {"Led", "\xDAno",
     "B\xF8"
     "e",
     "Dub", "Kv\xEC",
     "\xC8"
     "en",
     "\xC8"
     "ec",
     "Srp", "Z\xE1\xF8",
     "\xD8\xED"
     "j",
     "Lis", "Pro"},
}};

struct NamedZone {
    std::string_view name;
    int hours;
};
constexpr NamedZone kNamedZones[] = {
    {"NZDT", 13}, {"IDLE", 12},  {"NZST", 12}, {"NZT", 12},   {"EADT", 11}, {"GST", 10},  {"JST", 9},
    {"CCT", 8},   {"WADT", 8},   {"WAST", 7},  {"ZP6", 6},    {"ZP5", 5},   {"ZP4", 4},   {"BT", 3},
    {"EET", 2},   {"MEST", 2},   {"MESZ", 2},  {"SST", 2},    {"FST", 2},   {"CEST", 2},  {"CET", 1},
    {"FWT", 1},   {"MET", 1},    {"MEWT", 1},  {"SWT", 1},    {"UT", 0},    {"UTC", 0},   {"GMT", 0},
    {"WET", 0},   {"WAT", -1},   {"BST", -1},  {"AT", -2},    {"ADT", -3},  {"AST", -4},  {"EDT", -4},
    {"EST", -5},  {"CDT", -5},   {"CST", -6},  {"MDT", -6},   {"MST", -7},  {"PDT", -7},  {"PST", -8},
    {"YDT", -8},  {"YST", -9},   {"HDT", -9},  {"AHST", -10}, {"CAT", -10}, {"HST", -10}, {"EAST", -10},
    {"NT", -11},  {"IDLW", -12},
};

int DigitOrZero(std::string_view token, std::size_t i) {
    return token[i] >= '0' && token[i] <= '9' ? token[i] - '0' : 0;
}

const std::int64_t kDaysFrom1899To1970 = -text::DaysFromCivil({1899, 12, 30});

bool IsDigits(std::string_view s) {
    if (s.empty()) return false;
    for (const char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace

ZoneToken ParseZone(std::string_view token, int local_zone_bias) {
    if (!token.empty() && (token.front() == '+' || token.front() == '-')) {
        if (token == "-0000") return {true, local_zone_bias};
        if (token.size() <= 4) return {true, std::nullopt};
        const int minutes = (DigitOrZero(token, 1) * 10 + DigitOrZero(token, 2)) * 60 +
                            DigitOrZero(token, 3) * 10 + DigitOrZero(token, 4);
        return {true, token.front() == '-' ? -minutes : minutes};
    }
    for (const auto& zone : kNamedZones) {
        if (token == zone.name) return {true, zone.hours * 60};
    }
    return {};
}

int MonthFromName(std::string_view token, const std::array<std::string, 12>& locale_months) {
    // Compared in place, as every date asks about most of these names.
    const auto same = [token](std::string_view name) {
        return name.size() == token.size() &&
               std::equal(name.begin(), name.end(), token.begin(),
                          [](char a, char b) { return LatinUpper(a) == LatinUpper(b); });
    };
    for (int month = 0; month < 12; ++month) {
        if (!locale_months[month].empty() && same(locale_months[month])) return month + 1;
        for (const auto& row : kMonthRows) {
            if (same(row[month])) return month + 1;
        }
    }
    return 0;
}

double TimeFromText(std::string_view token) {
    const std::size_t last_colon = token.rfind(':');
    if (last_colon != std::string_view::npos && token.size() - last_colon - 1 > 2)
        token = token.substr(0, last_colon + 3);
    int fields[3] = {};
    int count = 0;
    while (true) {
        const std::size_t colon = token.find(':');
        const std::string_view field = token.substr(0, colon);
        if (count == 3 || field.size() > 2 || !IsDigits(field)) return -1;
        fields[count++] = std::stoi(std::string(field));
        if (colon == std::string_view::npos) break;
        token.remove_prefix(colon + 1);
    }
    if (count != 3 || fields[0] > 23 || fields[1] > 59 || fields[2] > 59) return -1;
    return (fields[0] * 3600 + fields[1] * 60 + fields[2]) / 86400.0;
}

double ParseMailDate(std::string_view date_text, const MailLocale& locale) {
    if (date_text.empty()) return 0;
    // Dashes between date fields become separators; a negative zone keeps its sign.
    std::string s = text::ReplaceAll(date_text, " -", " #");
    for (char& c : s)
        if (c == '-') c = ' ';
    s = text::ReplaceAll(s, " #", " -");

    int day = 0;
    int month = 0;
    int year = 0;
    int zone = 0;
    double time_of_day = 0;
    std::string_view rest = s;
    while (!rest.empty()) {
        rest = text::TrimLeftView(rest);
        std::size_t length = 0;
        while (length < rest.size() && !text::IsBlank(rest[length]))
            ++length;
        const std::string token = LatinUpper(rest.substr(0, length));
        rest.remove_prefix(length);
        if (token.empty()) continue;

        if (const ZoneToken zone_token = ParseZone(token, locale.local_zone_bias); zone_token.is_zone) {
            if (zone_token.minutes) zone = *zone_token.minutes;
            continue;
        }
        if (IsDigits(token)) {
            const auto value = text::ParseInt32(token);
            if (!value) continue;
            if (*value >= 1 && *value <= 31 && day == 0) {
                day = *value;
                continue;
            }
            if (year == 0 && (month > 0 || *value > 12)) {
                year = *value;
                if (year < 32) year += 2000;
                if (year < 1000) year += 1900;
                continue;
            }
        }
        if (std::count(token.begin(), token.end(), ':') >= 2) {
            if (const double time = TimeFromText(token); time != -1) time_of_day = time;
        } else if (token == "DST") {
            zone += 60;
        } else if (month == 0) {
            month = MonthFromName(token, locale.formats.short_month_names);
        }
    }

    if (year == 0) year = 1980;
    month = std::clamp(month, 1, 12);
    day = std::clamp(day, 1, text::DaysInMonth(year, month));
    double result =
        static_cast<double>(text::DaysFromCivil({year, month, day}) + kDaysFrom1899To1970) + time_of_day;
    const int shift = zone - locale.local_zone_bias;
    result -= shift / 1440;
    result -= (shift % 1440) / 1440.0;
    return result;
}

platform::LocalTime LocalTimeOfDate(double date) {
    double whole = std::floor(date);
    auto seconds = static_cast<std::int64_t>(std::llround((date - whole) * 86400.0));
    if (seconds >= 86400) {
        whole += 1;
        seconds -= 86400;
    }
    const text::CivilDate civil = text::CivilFromDays(static_cast<std::int64_t>(whole) - kDaysFrom1899To1970);
    platform::LocalTime time;
    time.year = static_cast<int>(civil.year);
    time.month = civil.month;
    time.day = civil.day;
    time.hour = static_cast<int>(seconds / 3600);
    time.minute = static_cast<int>(seconds / 60 % 60);
    time.second = static_cast<int>(seconds % 60);
    time.day_of_week = static_cast<int>(((static_cast<std::int64_t>(whole) % 7) + 7 + 6) % 7);
    return time;
}

}  // namespace mail
