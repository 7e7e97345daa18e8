// Dates as mail and HTTP write them: "Sun, 6 Dec 2026 20:45:12 +0100".
#pragma once

#include <string>

#include "platform/clock.h"

namespace text {

// English day and month abbreviations, the day without leading zero, the offset as sign, hours, minutes.
std::string FormatRfc822Date(const platform::LocalTime& time);

}  // namespace text
