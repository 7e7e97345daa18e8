// Downloads of a whole stored message or one decoded part of it: the preparation finds the
// message file, the streaming makes the answer.
#pragma once

#include <string>

#include "http/params.h"
#include "http/response.h"
#include "pages/page_request.h"

namespace pages {

enum class DownloadKind {
    kWholeMessage,
    kSinglePart,
    kViewedPart,  // an HTML part shown in the browser, where it may run nothing and fetch nothing
};

// A download as the dispatcher decided it. The message file is the one the access rule found
// (empty when the request was refused); it never comes from the request, so a client cannot name a
// file of its own.
struct Download {
    DownloadKind kind = DownloadKind::kSinglePart;
    std::string MsgPath;
    std::string msg_id;  // "msgid": the whole message's file name
    std::string part;    // "streampart" or "viewpart": the part's walk position, as sent
};

// Silent about refusals: a refused request simply prepares no file.
Download PrepareDownload(const PageRequest& request, const http::Params& params);

// The whole message as its lines with CR LF, named after "msgid"; or the part at its walk
// position, transfer-decoded and a text converted to the pages' charset (the system's unless
// http.ini names another, which its Content-type then names too). A viewed part is the same
// part, inline when it is HTML, with a policy that lets it run no script and fetch nothing. A
// part number that is not a number raises std::invalid_argument.
http::Response StreamDownload(const PageRequest& request, const Download& download);

}  // namespace pages
