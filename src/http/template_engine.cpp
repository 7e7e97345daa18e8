// The template engine.
#include "http/template_engine.h"

#include "text/path_component.h"
#include "text/text.h"

namespace http {
namespace {

constexpr std::string_view kStartMarker = "<!--##";
constexpr std::string_view kEndMarker = "##-->";
constexpr std::size_t kMaxTemplateName = 20;

void AppendFallbackHead(Output& output) {
    output.push_back("<html><head><title>Corvane tools</title>");
    output.push_back(
        "<STYLE TYPE=\"text/css\">BODY, TABLE {font-family: Helvetica,Arial,sans-serif; "
        "font-size:12px;}</STYLE></head>");
    output.push_back(
        "<body bgcolor=\"white\" text=\"black\" link=\"#404040\" vlink=\"#404040\"><basefont "
        "face=\"arial,helvetica,sans-serif\" size=\"3\">");
}

std::string ReadTemplate(const platform::Files& files, const std::string& path) {
    std::string contents;
    if (files.ReadFile(path, contents) != platform::ReadStatus::kOk) return {};
    const auto nul = contents.find('\0');
    if (nul != std::string::npos) contents.resize(nul);
    return contents;
}

}  // namespace

void AppendHtml(Output& output, std::string_view html) {
    for (auto& line : text::SplitLines(html))
        output.push_back(std::move(line));
}

std::string CurrentUserOf(const TTCPHttpThrd& worker, bool require_authentication) {
    return require_authentication ? text::CutTo(worker.User, 80) : std::string();
}

int RunTemplateEngine(Params& params, TTCPHttpThrd& worker, Output& output, const TemplateSite& site,
                      const PageServices& pages) {
    worker.Headers.push_back("Content-type: text/html");
    const std::string name = HasParam(params, "template")
                                 ? text::CutTo(ParamValue(params, "template"), kMaxTemplateName)
                                 : "template.html";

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
    if (!present) {
        AppendFallbackHead(output);
    } else if (template_text.empty()) {
        present = false;  // an empty or unreadable template gives no head at all
    }

    const std::size_t start = present ? template_text.find(kStartMarker) : std::string::npos;
    if (present) AppendHtml(output, std::string_view(template_text).substr(0, start));

    if (pages.dispatch)
        pages.dispatch(params, output, site.root, CurrentUserOf(worker, site.require_authentication));

    if (output.empty()) {
        worker.Headers.clear();
        const auto& stream =
            HasParam(params, "streammsg") ? pages.stream_whole_message : pages.stream_single_part;
        if (stream) stream(params, worker);
        return 200;
    }
    const std::size_t end = start == std::string::npos ? std::string::npos : template_text.find(kEndMarker);
    if (end != std::string::npos) {
        output.push_back(template_text.substr(end + kEndMarker.size()));
    } else {
        output.push_back("</body></html>");
    }
    return 200;
}

}  // namespace http
