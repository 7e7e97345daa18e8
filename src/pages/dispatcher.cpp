// The action dispatcher.
#include "pages/dispatcher.h"

#include <optional>

#include "corvane/read_file.h"
#include "http/small_pages.h"
#include "mail/charset_conversion.h"
#include "pages/account_form_page.h"
#include "pages/alias_list_page.h"
#include "pages/control_fragment.h"
#include "pages/log_links.h"
#include "pages/mailbox_list_page.h"
#include "pages/mailbox_page.h"
#include "pages/message_list_page.h"
#include "pages/reader_page.h"
#include "pages/status_page.h"
#include "text/path_component.h"
#include "text/text.h"

namespace pages {
namespace {

constexpr std::size_t kMaxModelOrAction = 8;
constexpr Markup kUnknownRequest = "<H2>Unknown request</H2>";

// Where a request goes, by the role of the user and its "model" and "action".
struct Route {
    std::string model;
    std::string action = "mailbox";
    bool default_sections = false;  // the status page with the status, queue and disk sections
    std::string fragment;           // the model's fragment file in the web root, when it exists
};

Route RouteOf(const PageRequest& request, const http::Params& params, std::string_view web_root) {
    Route route;
    const std::string action = text::CutTo(http::ParamValue(params, "action"), kMaxModelOrAction);
    if (request.administrator) {
        route.model = text::CutTo(http::ParamValue(params, "model"), kMaxModelOrAction);
        route.action = action;
        if (route.model == "status" || (route.model.empty() && route.action.empty())) {
            route.model.clear();
            route.action = "tools";
            route.default_sections = true;
        }
    } else if (!request.current_user.empty() && action == "exec") {
        // The reader's save links reach an owner's own messages; everything else an owner asks
        // for is the mailbox page.
        route.action = "exec";
    }
    // A model names a fragment file in the web root and nowhere else.
    if (!route.model.empty() && text::IsOnePathComponent(route.model)) {
        std::string fragment = std::string(web_root) + "\\" + route.model + ".sub";
        if (request.corvane.machine.files.FileExists(fragment)) {
            route.fragment = std::move(fragment);
            if (route.model == "control") route.action = "tools";
        }
    }
    return route;
}

// The parameters that hold a whole number, with the least each may be. Above its range a number
// is taken as the nearest it may be (a page beyond the last shows the last), but text, a number
// past what 32 bits hold, or one below the range is a request the page cannot answer.
struct NumberParameter {
    std::string_view name;
    int least;
};
constexpr NumberParameter kNumberParameters[] = {
    {"page", 1}, {"days", 1}, {"streampart", 0}, {"viewpart", 0}};

std::optional<http::Response> RefusedNumber(const http::Params& params) {
    for (const auto& parameter : kNumberParameters) {
        if (!http::HasParam(params, parameter.name)) continue;
        const std::string value = http::ParamValue(params, parameter.name);
        const auto number = text::ParseInt32(text::TrimView(value));
        if (number && *number >= parameter.least) continue;
        return http::SmallPageAnswer(
            400, http::BadRequestPage("The parameter " + std::string(parameter.name) +
                                      " must be a whole number from " + std::to_string(parameter.least) +
                                      " on, not \"" + value + "\"."));
    }
    return std::nullopt;
}

// An owner's download is of their own mailbox and of no folder of their choosing: the account
// becomes their own, and a "maildir" goes.
void KeepToOwnMailbox(http::Params& params, std::string_view owner) {
    std::erase_if(params, [](const std::string& line) {
        const std::string_view name = text::SplitAt(line, '=').before;
        return text::EqualsIgnoreCase(name, "account") || text::EqualsIgnoreCase(name, "maildir");
    });
    params.insert(params.begin(), "account=" + std::string(owner));
}

// The fragment's lines stay apart from the page's, as lines of their own.
void EndLine(std::string& html) {
    if (html.empty() || html.back() == '\n') return;
    html += html.back() == '\r' ? "\n" : "\r\n";
}

// The page's text is Corvane's, in the system's charset, but for what the reader decoded for the page.
std::string InPageCharset(const PageRequest& request, Html html) {
    if (!request.page_charset) return std::move(html).str();
    const mail::CharsetId files = FilesCharsetOf(request);
    return html.InPageCharset(
        [&](std::string_view text) { return mail::ConvertCharsetText(text, files, *request.page_charset); });
}

// The reader's page after what the fragment put before it; a message it was asked for and does
// not have makes it a 404.
http::GeneratedPage ReaderAnswer(const PageRequest& request, Html html, ReaderPage reader) {
    html << std::move(reader.html);
    http::GeneratedPage page{InPageCharset(request, std::move(html))};
    if (reader.no_such_message) page.status = 404;
    return page;
}

}  // namespace

DispatchedAction DispatchAction(const PageRequest& request, http::Params& params, std::string_view web_root) {
    if (auto refused = RefusedNumber(params)) return std::move(*refused);
    const Route route = RouteOf(request, params, web_root);
    if (route.default_sections) {
        // After the request's own parameters, so that its own sections come first.
        params.push_back("service=status");
        params.push_back("service=queue");
        params.push_back("service=disk");
        if (request.audit_trail != nullptr) params.push_back("service=audit");
    }
    Html html;
    if (!route.fragment.empty()) {
        std::string fragment = corvane::ReadFileToString(request.corvane.machine.files, route.fragment);
        if (route.model == "control") {
            fragment = FillControlFragment(request, std::move(fragment));
            params.push_back("statusicon=1");
        }
        EndLine(fragment);
        // The form's page itself, so that a refusal shows the form again as it was filled in.
        if (request.administrator && route.action == "tools" && IsAccountFormSave(route.model, params)) {
            return http::GeneratedPage{
                InPageCharset(request, BuildAccountFormPage(request, params, route.model, fragment))};
        }
        html = Html::Trusted(std::move(fragment));
    }

    if (route.action.empty()) {
        html << "<BR><BR><BR><BR><BR><BR>";
    } else if (route.action == "tools") {
        html << BuildStatusPage(request, params);
    } else if (route.action == "users") {
        // The mailbox list took the place of the small picker the pop-up showed.
        html << BuildMailboxList(request, params);
    } else if (route.action == "aliases") {
        html << BuildAliasList(request, params);
    } else if (route.action == "logs") {
        html << BuildLogsPage(request, params);
    } else if (route.action == "mailbox") {
        const std::string service = http::ParamValue(params, "service");
        if (service == "readmail") {
            return ReaderAnswer(request, std::move(html), BuildReaderPage(request, params));
        } else if (service == "messages") {
            html << BuildMessageList(request, params);
        } else {
            html << BuildMailboxPage(request, params);
        }
    } else if (route.action == "readmail") {
        return ReaderAnswer(request, std::move(html), BuildReaderPage(request, params));
    } else if (route.action == "exec") {
        if (!request.administrator) KeepToOwnMailbox(params, request.current_user);
        return PrepareDownload(request, params);
    } else {
        html << kUnknownRequest;
    }
    return http::GeneratedPage{InPageCharset(request, std::move(html))};
}

bool ChangesSomething(const PageRequest& request, const http::Params& params, std::string_view web_root) {
    const Route route = RouteOf(request, params, web_root);
    if (!route.fragment.empty() && IsAccountFormSave(route.model, params)) return true;
    if (route.action == "tools") return StatusPageChangesSomething(params);
    if (route.action == "mailbox") {
        const std::string service = http::ParamValue(params, "service");
        if (service == "readmail") return ReaderPageChangesSomething(params);
        // The message list only reads.
        if (service == "messages") return false;
        return MailboxPageChangesSomething(params);
    }
    if (route.action == "readmail") return ReaderPageChangesSomething(params);
    // The lists, the logs and the downloads only read.
    return false;
}

http::PageAnswer AnswerRequest(const PageRequest& request, const http::Params& params,
                               std::string_view web_root) {
    http::Params working = params;
    DispatchedAction action = DispatchAction(request, working, web_root);
    if (const auto* download = std::get_if<Download>(&action)) return StreamDownload(request, *download);
    if (auto* refused = std::get_if<http::Response>(&action)) return std::move(*refused);
    return std::get<http::GeneratedPage>(std::move(action));
}

}  // namespace pages
