// The action dispatcher.
#include "pages/dispatcher.h"

#include "corvane/read_file.h"
#include "http/request_handler.h"
#include "mail/reader_page.h"
#include "pages/mailbox_page.h"
#include "pages/status_page.h"
#include "text/path_component.h"
#include "text/text.h"

namespace pages {
namespace {

constexpr std::size_t kMaxModelOrAction = 8;
constexpr std::string_view kUnknownRequest = "<H2>Unknown request</H2>";

// An owner's download is of their own mailbox and of no folder of their choosing: the account
// becomes their own, and a "maildir" goes.
void KeepToOwnMailbox(http::Params& params, std::string_view owner) {
    std::erase_if(params, [](const std::string& line) {
        const std::string_view name = text::SplitAt(line, '=').before;
        return text::EqualsIgnoreCase(name, "account") || text::EqualsIgnoreCase(name, "maildir");
    });
    params.insert(params.begin(), "account=" + std::string(owner));
}

}  // namespace

mail::PreparedDownload DispatchAction(const PageRequest& request, http::Params& params, http::Output& output,
                                      std::string_view web_root) {
    corvane::CorvaneContext& context = request.corvane;
    std::string model;
    std::string action = "mailbox";
    if (http::IsAdministrator(request.current_user, request.settings.PostmasterName)) {
        model = text::CutTo(http::ParamValue(params, "model"), kMaxModelOrAction);
        action = text::CutTo(http::ParamValue(params, "action"), kMaxModelOrAction);
        if (model == "status" || (model.empty() && action.empty())) {
            model.clear();
            action = "tools";
            // After the request's own parameters, so that its own sections come first.
            params.push_back("service=status");
            params.push_back("service=queue");
            params.push_back("service=disk");
        }
    } else if (!request.current_user.empty() &&
               text::CutTo(http::ParamValue(params, "action"), kMaxModelOrAction) == "exec") {
        // The reader's save links reach an owner's own messages; everything else an owner asks
        // for is the mailbox page.
        KeepToOwnMailbox(params, request.current_user);
        action = "exec";
    }

    // A model names a fragment file in the web root and nowhere else.
    if (!model.empty() && text::IsOnePathComponent(model)) {
        const std::string fragment = std::string(web_root) + "\\" + model + ".sub";
        if (context.files.FileExists(fragment)) {
            const std::string html = corvane::ReadFileToString(context.files, fragment);
            if (!html.empty()) http::AppendHtml(output, html);
            if (model == "control") {
                action = "tools";
                params.push_back("statusicon=1");
            }
        }
    }

    if (action.empty()) {
        http::AppendHtml(output, "<BR><BR><BR><BR><BR><BR>");
    } else if (action == "tools") {
        http::AppendHtml(output, BuildStatusPage(request, params));
    } else if (action == "users") {
        http::AppendHtml(output, BuildUserList(request));
    } else if (action == "mailbox") {
        http::AppendHtml(output, http::ParamValue(params, "service") == "readmail"
                                     ? mail::BuildReaderPage(request, params)
                                     : BuildMailboxPage(request, params));
    } else if (action == "readmail") {
        http::AppendHtml(output, mail::BuildReaderPage(request, params));
    } else if (action == "exec") {
        output.clear();
        return mail::PrepareDownload(request, params);
    } else {
        http::AppendHtml(output, kUnknownRequest);
    }
    return {};
}

}  // namespace pages
