// Downloads of a whole stored message or one decoded part of it. The preparation finds the
// message file; the streaming fills the response.
#pragma once

#include <string>
#include <vector>

#include "http/params.h"
#include "pages/page_request.h"

namespace mail {

// The message file a download names, once access is granted; empty otherwise. It travels to the
// streaming beside the parameters, never among them, so a client cannot name a file of its own.
struct PreparedDownload {
    std::string MsgPath;
};

// Silent about refusals: a refused request simply prepares no file.
PreparedDownload PrepareDownload(const pages::PageRequest& request, const http::Params& params);

// The whole message as its lines with CR LF, named after "msgid".
void StreamWholeMessage(const pages::PageRequest& request, const http::Params& params,
                        const PreparedDownload& download, std::vector<std::string>& headers,
                        std::string& body);
// The part at walk position "streampart", transfer-decoded and a text converted to the system's
// charset. A "streampart" that is not a number raises std::invalid_argument.
void StreamSinglePart(const pages::PageRequest& request, const http::Params& params,
                      const PreparedDownload& download, std::vector<std::string>& headers, std::string& body);

}  // namespace mail
