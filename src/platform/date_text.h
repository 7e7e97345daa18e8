// Dates as mail and HTTP write them ("Sun, 6 Dec 2026 20:45:12 +0100"), and as the system's
// locale shows them.
#pragma once

#include <string>

#include "platform/clock.h"
#include "platform/locale.h"

namespace platform {

// English day and month abbreviations, the day without leading zero, the offset as sign, hours, minutes.
std::string FormatRfc822Date(const LocalTime& time);

// time in a Windows date or time picture: d dd ddd, M MM MMM MMMM, y yy yyyy, h hh H HH, m mm,
// s ss, t tt, and text in single quotes ('' is one quote); any other character stands as it is.
std::string FormatLocalePicture(const LocalTime& time, const std::string& picture,
                                const LocaleFormats& formats);

// The short date, a blank and the long time, as Windows shows a date and time. With
// omit_midnight_time a time of exactly 00:00:00 is left out with its blank, as the system's own
// date-and-time text does for a date without time.
std::string FormatLocaleDateTime(const LocalTime& time, const LocaleFormats& formats,
                                 bool omit_midnight_time = false);

}  // namespace platform
