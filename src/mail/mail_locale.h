// What the mail reader takes from the system: its charset, its offset from UTC and its locale's
// date and time formats. One is made per request and shared by the messages it reads.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "mail/charsets.h"
#include "platform/clock.h"
#include "platform/locale.h"

namespace mail {

struct MailLocale {
    // The charset of Corvane's files and of text that declares none.
    CharsetId system_charset = CharsetId::kWindows1252;
    // The charset the pages show text in, when it is not the system's.
    std::optional<CharsetId> page_charset;
    int local_zone_bias = 0;  // minutes east of UTC, daylight saving included
    platform::LocaleFormats formats;

    CharsetId DisplayCharset() const { return page_charset.value_or(system_charset); }
    // Text of the system's charset (a date, a raw header line, an undeclared body) for the pages.
    std::string ForDisplay(std::string_view system_text) const;

    bool operator==(const MailLocale&) const = default;
};

MailLocale SystemMailLocale(const platform::Clock& clock);

}  // namespace mail
