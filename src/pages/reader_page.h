// The mailbox reader: the stored messages of one mailbox, 20 to a page, with their headers,
// bodies, parts and save links, and a form that pages on and deletes marked messages.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "http/params.h"
#include "pages/audit_record.h"
#include "pages/html.h"
#include "pages/mailbox_access.h"
#include "pages/page_request.h"
#include "pages/routes.h"

namespace pages {

constexpr int kMessagesPerPage = 20;

struct ReaderPage {
    Html html;
    // "msgid" or "previous" named a message the mailbox does not have: the page says so, and is
    // answered with 404.
    bool no_such_message = false;
    std::vector<AuditNote> reads = {};  // what the administrator read of another's mailbox
};

// The mailbox the reader shows: "account" (or the user's own), or for the administrator the folder
// "maildir" names, with the access rule applied.
MailboxAccess ReaderMailbox(const PageRequest& request, const http::Params& params);

// The reader's page; it changes nothing.
ReaderPage BuildReaderPage(const PageRequest& request, const http::Params& params);
ReaderPage BuildReaderPage(const PageRequest& request, const http::Params& params,
                           const MailboxAccess& access);

// With a "delmsg" parameter, deletes the files of the folder named by the "selected" lines; the
// names of those it deleted.
std::vector<std::string> DeleteMarkedMessages(const platform::Files& files, const http::Params& params,
                                              std::string_view folder);

// The reader's rows: the administrator's action "readmail", and the mailbox pages' service
// "readmail"; each with "delmsg", which deletes the marked messages before the page is shown.
std::span<const Route> ReaderRoutes();

}  // namespace pages
