// What the mail reader takes from the system: its charset, its offset from UTC and its locale's
// date and time formats. One is made per request and shared by the messages it reads.
#pragma once

#include "mail/charsets.h"
#include "platform/clock.h"
#include "platform/locale.h"

namespace mail {

struct MailLocale {
    CharsetId system_charset = CharsetId::kWindows1252;
    int local_zone_bias = 0;  // minutes east of UTC, daylight saving included
    platform::LocaleFormats formats;
};

MailLocale SystemMailLocale(const platform::Clock& clock);

}  // namespace mail
