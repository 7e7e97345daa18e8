// The request handler that the host installs in the listener.
#pragma once

#include <string>
#include <string_view>

#include "http/http_thrd.h"
#include "platform/files.h"
#include "text/log_list.h"

namespace http {

// What the handler reads of the operator's settings; fixed while the listener is active.
struct RequestSite {
    const platform::Files& files;
    std::string root;  // the Root field
    bool require_authentication = true;
    text::LogList& request_log;
};

// Serves one request: splits its target, logs it and serves the file it names.
int HandleRequest(std::string_view request, TTCPHttpThrd& worker, const RequestSite& site);

}  // namespace http
