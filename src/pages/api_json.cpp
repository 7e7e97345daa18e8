// The API's JSON.
#include "pages/api_json.h"

#include "mail/charset_conversion.h"
#include "text/text.h"

namespace pages {

std::string Utf8Of(const PageRequest& request, std::string_view text) {
    return mail::ConvertCharsetText(text, FilesCharsetOf(request), mail::CharsetId::kUtf8);
}

http::Response JsonAnswer(int status, const Json& body) {
    http::Response response;
    response.status = status;
    response.headers = {std::string(kJsonContentType)};
    response.body = body.dump(-1, ' ', false, Json::error_handler_t::replace);
    response.body += '\n';
    return response;
}

http::Response JsonRefusal(int status, std::string_view error, std::string_view field) {
    Json body = {{"error", std::string(error)}};
    if (!field.empty()) body["field"] = std::string(field);
    return JsonAnswer(status, body);
}

std::string PlainText(std::string_view html) {
    static constexpr std::pair<std::string_view, std::string_view> kReferences[] = {
        {"&amp;", "&"}, {"&lt;", "<"},   {"&gt;", ">"},  {"&quot;", "\""},
        {"&#39;", "'"}, {"&#x27;", "'"}, {"&nbsp;", " "}};
    std::string plain;
    bool in_tag = false;
    for (std::size_t i = 0; i < html.size(); ++i) {
        const char c = html[i];
        if (in_tag) {
            in_tag = c != '>';
            continue;
        }
        if (c == '<') {
            in_tag = true;
            continue;
        }
        if (c == '&') {
            bool decoded = false;
            for (const auto& [reference, character] : kReferences) {
                if (html.substr(i, reference.size()) == reference) {
                    plain += character;
                    i += reference.size() - 1;
                    decoded = true;
                    break;
                }
            }
            if (decoded) continue;
        }
        plain += c;
    }
    return text::Trim(plain);
}

}  // namespace pages
