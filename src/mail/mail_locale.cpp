// The system's side of the mail reader.
#include "mail/mail_locale.h"

#include "mail/charset_conversion.h"

namespace mail {

MailLocale SystemMailLocale(const platform::Clock& clock) {
    MailLocale locale;
    locale.system_charset = CurrentCharset();
    locale.local_zone_bias = clock.Now().utc_offset_minutes;
    locale.formats = platform::SystemLocaleFormats();
    return locale;
}

std::string MailLocale::ForDisplay(std::string_view system_text) const {
    return ConvertCharsetText(system_text, system_charset, DisplayCharset());
}

}  // namespace mail
