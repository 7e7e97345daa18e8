// Dates of mail headers in the RFC 822/1123, RFC 850 and asctime forms, as days since 1899-12-30
// with the time as fraction of a day, in local time.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "mail/mail_locale.h"
#include "platform/clock.h"

namespace mail {

// Nothing recognised gives 1 January 1980, 00:00 UTC in local time; an empty text gives 0.
double ParseMailDate(std::string_view text, const MailLocale& locale);

// A zone token: a sign with four digits, or a zone name. is_zone with no minutes for a signed
// token of four characters or fewer; "-0000" is local time.
struct ZoneToken {
    bool is_zone = false;
    std::optional<int> minutes;  // east of UTC
};
ZoneToken ParseZone(std::string_view token, int local_zone_bias);

// 1 to 12 for a month abbreviation in the locale, English, French, German or Czech (the
// accented ones in Windows-1252 and Windows-1250 bytes); 0 for anything else.
int MonthFromName(std::string_view token, const std::array<std::string, 12>& locale_months);

// The time of day of "h:m:s" as a fraction of a day, fractions of seconds and glued zone names
// ignored; -1 when it is not a time.
double TimeFromText(std::string_view token);

// Splits a date as ParseMailDate gives it into its fields (utc_offset_minutes stays 0).
platform::LocalTime LocalTimeOfDate(double date);

}  // namespace mail
