// Static files from the web root, never from outside it, links and all.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "http/request.h"
#include "http/response.h"
#include "platform/files.h"
#include "text/log_list.h"
#include "text/named_error.h"

namespace http {

struct FileServerSite {
    const platform::Files& files;
    std::string_view root;  // the web root as the operator gave it
    text::LogList& request_log;
};

// The file the request's path names in the web root, or the error page; method is the
// request's as the handler compares it.
Response ServeFile(const Request& request, std::string_view method, const FileServerSite& site);

// The opened file as a body that is read while it is sent, of the size it had when opened.
BodySource FileSource(std::unique_ptr<platform::FileReader> reader);

}  // namespace http
