// The system's side of the mail reader.
#include "mail/mail_locale.h"

namespace mail {

MailLocale SystemMailLocale(const platform::Clock& clock) {
    MailLocale locale;
    locale.system_charset = CurrentCharset();
    locale.local_zone_bias = clock.Now().utc_offset_minutes;
    locale.formats = platform::SystemLocaleFormats();
    return locale;
}

}  // namespace mail
