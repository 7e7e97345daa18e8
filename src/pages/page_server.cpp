// The pages' side of the server.
#include "pages/page_server.h"

#include <optional>

#include "corvane/password_file.h"
#include "corvane/users.h"
#include "mail/charsets.h"
#include "mail/form_text.h"
#include "pages/api_routes.h"
#include "pages/dispatcher.h"
#include "pages/page_charset.h"
#include "pages/page_request.h"
#include "platform/iconv.h"

namespace pages {
namespace {

// One request's questions, answered with the view of Corvane's settings it began with.
class RequestPages : public http::PageSource {
public:
    RequestPages(const PageServerSetup& setup, std::shared_ptr<const corvane::CorvaneSettings> settings)
        : setup_(setup), settings_(std::move(settings)) {}

    std::string LoginName(std::string_view user) const override {
        return corvane::MailboxFolderName(*settings_, user);
    }
    // A password typed into a browser comes as UTF-8 (the sign-in page's form, and most browsers'
    // Basic login), the files hold it in their code page: tried so first, then as it was sent.
    bool CheckLogin(std::string_view user, std::string_view password) const override {
        const std::string in_files =
            mail::FormTextFromUtf8(password, mail::CurrentCharset(), platform::SystemIconv());
        if (in_files != password && corvane::CheckMailboxLogin(setup_.corvane, *settings_, user, in_files))
            return true;
        return corvane::CheckMailboxLogin(setup_.corvane, *settings_, user, password);
    }
    std::string PostmasterName() const override { return settings_->PostmasterName; }
    http::ChangeVerdict JudgeChange(const http::Request& request) const override {
        if (IsApiPath(request.path)) return JudgeApiRequest(PageRequestOf(request), request);
        return JudgeRequest(PageRequestOf(request), request, setup_.web_root);
    }
    http::PageAnswer Answer(const http::Request& request) const override {
        std::optional<PageGate::Pass> pass;
        if (setup_.page_gate) pass.emplace(setup_.page_gate->Enter());
        PageRequest page = PageRequestOf(request);
        page.builder = pass ? &*pass : nullptr;
        if (IsApiPath(request.path)) return DispatchApi(page, request);
        return DispatchAction(page, request.params, setup_.web_root);
    }

    http::Response Metrics() const override {
        const PageRequest request(setup_.corvane, *settings_, std::string_view{});
        const CorvaneFigures figures =
            setup_.metrics_cache ? setup_.metrics_cache->Figures(request) : ReadCorvaneFigures(request);
        http::Response response;
        response.headers = {"Content-Type: " + std::string(kMetricsContentType)};
        response.body =
            MetricsText(figures, setup_.counters ? setup_.counters->Read() : http::ServerCounters::Snapshot{},
                        platform::ReadProcessFigures());
        return response;
    }

private:
    PageRequest PageRequestOf(const http::Request& request) const {
        PageRequest page(setup_.corvane, *settings_, request, setup_.module_pause_control, nullptr,
                         setup_.log_cut);
        page.page_charset = setup_.page_charset;
        page.rendered_messages = setup_.rendered_messages;
        page.audit_trail = setup_.audit_trail;
        page.sessions = setup_.sign_in.sessions;
        // The second factor is set up and turned off through the sign-in page's sessions alone.
        if (setup_.sign_in.mode == http::SignInMode::kPage) page.secrets = setup_.sign_in.secrets;
        page.api_tokens = setup_.sign_in.secrets;
        return page;
    }

    const PageServerSetup& setup_;
    const std::shared_ptr<const corvane::CorvaneSettings> settings_;
};

}  // namespace

PageServer::PageServer(PageServerSetup setup)
    : setup_(std::move(setup)),
      site_{setup_.corvane.machine.files,
            setup_.web_root,
            setup_.require_authentication,
            setup_.request_log,
            TemplatesInPageCharset(setup_.page_charset),
            setup_.redirect_to_tls_port,
            {setup_.login_throttle,
             [log = setup_.auth_log, counters = setup_.counters](const http::LoginFailure& failure) {
                 if (log) log->Record(failure);
                 if (counters) counters->CountLoginFailure(failure.reason);
             },
             setup_.sign_in.secrets},
            setup_.sign_in} {
    site_.metrics_token = setup_.metrics_token;
}

http::Response PageServer::Handle(http::Request request) const {
    // Everything past here compares and stores text in the charset of Corvane's files.
    request.params = ParamsInFilesCharset(std::move(request.params), setup_.page_charset);
    const RequestPages pages(setup_, setup_.corvane.Settings());
    return http::HandleRequest(std::move(request), site_, pages);
}

}  // namespace pages
