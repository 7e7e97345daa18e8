// The template engine.
#include "http/template_engine.h"

#include "http/form_tokens.h"
#include "text/path_component.h"
#include "text/text.h"

namespace http {
namespace {

constexpr std::string_view kStartMarker = "<!--##";
constexpr std::string_view kEndMarker = "##-->";
constexpr std::size_t kMaxTemplateName = 20;

constexpr std::string_view kFallbackHead =
    "<html><head><title>Corvane tools</title>\r\n"
    "<STYLE TYPE=\"text/css\">BODY, TABLE {font-family: Helvetica,Arial,sans-serif; "
    "font-size:12px;}</STYLE></head>\r\n"
    "<body bgcolor=\"white\" text=\"black\" link=\"#404040\" vlink=\"#404040\"><basefont "
    "face=\"arial,helvetica,sans-serif\" size=\"3\">\r\n";

std::string ReadTemplate(const platform::Files& files, const std::string& path) {
    std::string contents = files.ReadFile(path).ValueOr({});
    const auto nul = contents.find('\0');
    if (nul != std::string::npos) contents.resize(nul);
    return contents;
}

// The head with every charset its meta elements declare replaced by name: <meta charset=...> and
// the content of <meta http-equiv="Content-Type">.
std::string DeclaringCharset(std::string_view head, std::string_view name) {
    std::string out;
    std::size_t copied = 0;
    for (std::size_t meta = text::FindIgnoreCase(head, "<meta"); meta != std::string_view::npos;
         meta = text::FindIgnoreCase(head, "<meta", meta + 1)) {
        const std::size_t tag_end = head.find('>', meta);
        const std::string_view tag =
            head.substr(meta, tag_end == std::string_view::npos ? head.npos : tag_end - meta);
        const std::size_t attribute = text::FindIgnoreCase(tag, "charset=");
        if (attribute == std::string_view::npos) continue;
        std::size_t value = meta + attribute + 8;
        if (value < head.size() && (head[value] == '"' || head[value] == '\'')) ++value;
        std::size_t value_end = value;
        while (value_end < head.size() &&
               std::string_view("\"'; \t\r\n>").find(head[value_end]) == std::string_view::npos)
            ++value_end;
        out.append(head.substr(copied, value - copied)).append(name);
        copied = value_end;
    }
    out.append(head.substr(copied));
    return out;
}

}  // namespace

Response RunTemplateEngine(const Params& params, std::string_view html, const TemplateSite& site,
                           std::string_view template_name, const PageHead& page) {
    // The caller's own choice wins.
    const std::string name = HasParam(params, "template")
                                 ? text::CutTo(ParamValue(params, "template"), kMaxTemplateName)
                                 : std::string(template_name);

    // A template name from the request names a file in the web root and nowhere else.
    std::string template_text;
    bool present = false;
    if (text::IsOnePathComponent(name)) {
        const std::string path = std::string(site.root) + "\\" + name;
        if (site.files.FileExists(path)) {
            present = true;
            template_text = ReadTemplate(site.files, path);
        }
    }

    std::string content_type = "Content-type: text/html";
    if (site.page_charset) {
        template_text = site.page_charset->from_system(template_text);
        content_type += "; charset=" + site.page_charset->name;
    }

    Response response;
    response.headers.push_back(std::move(content_type));
    std::string& body = response.body;
    body.reserve(template_text.size() + html.size() + html.size() / 32 + 64);
    if (!present) body.append(MarkPageInHead(kFallbackHead, page));
    // An empty or unreadable template gives no head at all.
    const std::size_t start = template_text.empty() ? std::string::npos : template_text.find(kStartMarker);
    const std::string head = MarkPageInHead(std::string_view(template_text).substr(0, start), page);
    text::AppendCrLfLines(body, site.page_charset ? DeclaringCharset(head, site.page_charset->name) : head);
    text::AppendCrLfLines(body, html);
    const std::size_t end = start == std::string::npos ? std::string::npos : template_text.find(kEndMarker);
    if (end != std::string::npos) {
        body.append(template_text, end + kEndMarker.size()).append("\r\n");
    } else {
        body.append("</body></html>\r\n");
    }
    if (!site.form_token.empty()) body = WithFormTokens(body, site.form_token);
    return response;
}

}  // namespace http
