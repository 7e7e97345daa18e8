// Messages in a temporary folder, read with a fixed locale: Windows-1252, UTC, en-US formats.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "mail/mail_locale.h"
#include "platform/files.h"
#include "support/temp_dir.h"

namespace mail_testing {

inline mail::MailLocale EnglishLocale() {
    mail::MailLocale locale;
    locale.system_charset = mail::CharsetId::kWindows1252;
    locale.local_zone_bias = 0;
    locale.formats.short_date = "M/d/yyyy";
    locale.formats.long_time = "h:mm:ss tt";
    locale.formats.short_month_names = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    return locale;
}

// Lines given with LF are stored with CR LF, as Corvane writes messages.
inline std::string Stored(std::string_view message) {
    std::string stored;
    for (const char c : message) {
        if (c == '\n') stored += '\r';
        stored += c;
    }
    return stored;
}

}  // namespace mail_testing
