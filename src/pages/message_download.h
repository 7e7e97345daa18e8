// Downloads of a whole stored message or one decoded part of it: the preparation finds the
// message file, the streaming makes the answer.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "http/params.h"
#include "http/response.h"
#include "pages/audit_record.h"
#include "pages/mailbox_access.h"
#include "pages/page_request.h"
#include "pages/routes.h"

namespace pages {

enum class DownloadKind {
    kWholeMessage,
    kSinglePart,
    kViewedPart,  // an HTML part shown in the browser, where it may run nothing and fetch nothing
};

// Why a download prepared no message file.
enum class DownloadRefusal {
    kNone,
    kNoMailboxName,  // neither "account" nor an authenticated user
    kAccessDenied,   // not the owner nor the administrator, or a password that does not open it
    kNoSuchMailbox,
    kNoDownload,     // none of "streammsg", "streampart" and "viewpart" (or a "savepart", not offered)
    kNoSuchMessage,  // "msgid" names no file of the mailbox folder
};

// A download as the dispatcher decided it. The message file is the one the access rule found
// (empty when the request was refused); it never comes from the request, so a client cannot name a
// file of its own.
struct Download {
    DownloadKind kind = DownloadKind::kSinglePart;
    std::string MsgPath;
    std::string msg_id;  // "msgid": the whole message's file name
    std::string part;    // "streampart" or "viewpart": the part's walk position, as sent
    DownloadRefusal refusal = DownloadRefusal::kNone;
    std::string mailbox;  // as far as the access rule worked it out
    // What the audit trail records: the administrator's download of another's message.
    std::optional<AuditNote> read = std::nullopt;
    std::optional<int> uu_file = std::nullopt;  // "uufile": a file uuencoded in the part's text, by its place
};

// Finds the message file in the mailbox the access rule granted (without one, the mailbox
// "account" names, or for the administrator the folder "maildir" names); a refused request
// prepares none and says why.
Download PrepareDownload(const PageRequest& request, const http::Params& params);
Download PrepareDownload(const PageRequest& request, const http::Params& params, const MailboxAccess& access);

// The whole message as its lines with CR LF, a message file named after its subject (or "msgid");
// or the part at its walk
// position, transfer-decoded and a text converted to the pages' charset (the system's unless
// http.ini names another, which its Content-type then names too). A viewed part is the same
// part, inline when it is HTML, with a policy that lets it run no script and fetch nothing. A
// refused download is its error page: 400, 403 or 404, and 404 for a part the message does not
// have. The part number has been checked to be a number (the dispatcher answers 400 otherwise); a
// part number that is not one raises std::invalid_argument.
http::Response StreamDownload(const PageRequest& request, const Download& download);

// The mailbox a download opens: for the administrator the one "account" (or "maildir") names, for
// an owner their own and no folder of their choosing.
MailboxAccess DownloadMailbox(const PageRequest& request, const http::Params& params);

// The downloads' row: the action "exec", the administrator's of any mailbox, an owner's of their own.
std::span<const Route> DownloadRoutes();

}  // namespace pages
