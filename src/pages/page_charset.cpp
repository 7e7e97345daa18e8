// The pages' charset.
#include "pages/page_charset.h"

#include "mail/charset_conversion.h"
#include "mail/form_text.h"

namespace pages {

http::Params ParamsInFilesCharset(http::Params sent, std::optional<mail::CharsetId> page_charset) {
    if (!page_charset) return sent;
    http::Params params;
    for (const http::Param& param : sent) {
        params.Add(mail::FormTextFromUtf8(param.name, mail::CurrentCharset(), platform::SystemIconv()),
                   mail::FormTextFromUtf8(param.value, mail::CurrentCharset(), platform::SystemIconv()));
    }
    return params;
}

std::optional<http::PageCharset> TemplatesInPageCharset(std::optional<mail::CharsetId> page_charset) {
    if (!page_charset) return std::nullopt;
    const mail::CharsetId to = *page_charset;
    return http::PageCharset{std::string(mail::CharsetToName(to)), [to](std::string_view text) {
                                 return mail::ConvertCharsetText(text, mail::CurrentCharset(), to);
                             }};
}

std::string InPageCharset(const PageRequest& request, Html html) {
    if (!request.page_charset) return std::move(html).str();
    const mail::CharsetId files = FilesCharsetOf(request);
    return html.InPageCharset(
        [&](std::string_view text) { return mail::ConvertCharsetText(text, files, *request.page_charset); });
}

}  // namespace pages
