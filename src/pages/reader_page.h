// The mailbox reader: the stored messages of one mailbox, 20 to a page, with their headers,
// bodies, parts and save links, and a form that pages on and deletes marked messages.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "http/params.h"
#include "pages/html.h"
#include "pages/page_request.h"

namespace pages {

constexpr int kMessagesPerPage = 20;

struct ReaderPage {
    Html html;
    // "msgid" or "previous" named a message the mailbox does not have: the page says so, and is
    // answered with 404.
    bool no_such_message = false;
};

ReaderPage BuildReaderPage(const PageRequest& request, http::Params& params);

// Whether the reader changes something for these parameters: it deletes marked messages.
bool ReaderPageChangesSomething(const http::Params& params);

// With a "delmsg" parameter, deletes the files of the folder named by the "selected" lines; the
// names of those it deleted.
std::vector<std::string> DeleteMarkedMessages(const platform::Files& files, const http::Params& params,
                                              std::string_view folder);

}  // namespace pages
