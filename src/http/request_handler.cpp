// The request handler.
#include "http/request_handler.h"

#include <vector>

#include "http/file_server.h"
#include "http/request_target.h"
#include "text/text.h"

namespace http {

int HandleRequest(std::string_view request, TTCPHttpThrd& worker, const RequestSite& site) {
    worker.Headers.clear();
    const auto blank = request.find(' ');
    const std::string method = text::CutTo(request.substr(0, blank), 10);
    const RequestTarget target =
        SplitRequestTarget(blank == std::string_view::npos ? std::string_view() : request.substr(blank + 1));

    if (site.request_log.Enabled()) {
        site.request_log.Append("Command " + method + " " + target.Path + " received from " +
                                worker.ClientIP + ":" + std::to_string(worker.ClientPort));
    }

    std::vector<std::string> output;
    const int result =
        ServeFile(method, target.Path, output, worker, {site.files, site.root, site.request_log});
    for (const auto& line : output)
        worker.OutputData.append(line).append("\r\n");
    return result;
}

}  // namespace http
