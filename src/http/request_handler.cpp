// The request handler.
#include "http/request_handler.h"

#include <vector>

#include "http/cross_site.h"
#include "http/file_server.h"
#include "http/request_target.h"
#include "text/text.h"

namespace http {

bool IsAdministrator(std::string_view current_user, std::string_view postmaster_name) {
    return !current_user.empty() && text::ToUpper(current_user) == postmaster_name;
}

std::string ParametersLogLine(const Params& params) {
    std::string line = "  Parameters: ";
    for (const auto& param : params) {
        const auto split = text::SplitAt(param, '=');
        if (text::FindIgnoreCase(split.before, "passw") != std::string_view::npos) {
            line.append(split.before).append("=*****");
        } else {
            line.append(param);
        }
        line += ' ';
    }
    return line;
}

int HandleRequest(std::string_view request, TTCPHttpThrd& worker, const RequestSite& site,
                  const RequestServices& services) {
    // Where the request comes from is read before the header lines make way for the response's.
    const std::string host = worker.HeaderValue("Host");
    const std::string origin = worker.HeaderValue("Origin");
    const std::string referer = worker.HeaderValue("Referer");
    const std::string fetch_site = worker.HeaderValue("Sec-Fetch-Site");
    const bool cross_site = IsCrossSite({host, origin, referer, fetch_site});
    worker.Headers.clear();
    const auto blank = request.find(' ');
    const std::string method = text::CutTo(request.substr(0, blank), 10);
    RequestTarget target =
        SplitRequestTarget(blank == std::string_view::npos ? std::string_view() : request.substr(blank + 1));

    Params params;
    DecodeParameters(target.Query, params);
    if (method == "POST" && !worker.InputData.empty()) {
        target.Query = worker.InputData;
        DecodeParameters(target.Query, params);
    }

    Output output;
    if (site.require_authentication &&
        !(services.check_login &&
          services.check_login(text::CutTo(worker.User, 80), text::CutTo(worker.Password, 80)))) {
        output = {"<html>", "<head><title>Error</title></head>",
                  "<body><h1>Authentication failed</h1></body>", "</html>"};
        worker.Realm = std::string(kRealm);
        for (const auto& line : output)
            worker.OutputData.append(line).append("\r\n");
        return 401;
    }

    if (site.request_log.Enabled()) {
        site.request_log.Append("Command " + method + " " + target.Path + " received from " +
                                worker.ClientIP + ":" + std::to_string(worker.ClientPort));
    }

    if (cross_site && ChangesSomething(params)) {
        if (site.request_log.Enabled()) site.request_log.Append("  Cross-site request refused");
        worker.Headers.push_back("Content-type: text/html");
        worker.OutputData.append(kCrossSitePage).append("\r\n");
        return 403;
    }

    const std::string current_user = CurrentUserOf(worker, site.require_authentication);
    const bool action_request = !target.Query.empty();
    const bool start_page = !action_request && target.Path == "/" && site.require_authentication;
    int result = 504;
    if (action_request || start_page) {
        if (action_request && site.request_log.Enabled()) site.request_log.Append(ParametersLogLine(params));
        // The first "template" entry wins, so one the caller sent stays in force.
        if (!IsAdministrator(current_user, services.postmaster_name))
            params.push_back("template=usermbox.html");
        result = RunTemplateEngine(params, worker, output,
                                   {site.files, site.root, site.require_authentication}, services.pages);
    } else {
        result = ServeFile(method, target.Path, output, worker, {site.files, site.root, site.request_log});
    }
    for (const auto& line : output)
        worker.OutputData.append(line).append("\r\n");
    return result;
}

}  // namespace http
