// The mailbox reader: the stored messages of one mailbox, 20 to a page, with their headers,
// bodies, parts and save links, and a form that pages on and deletes marked messages.
#pragma once

#include <string>
#include <vector>

#include <string>
#include <string_view>

#include "http/params.h"
#include "pages/html.h"
#include "pages/page_request.h"

namespace pages {

constexpr int kMessagesPerPage = 20;

Html BuildReaderPage(const PageRequest& request, http::Params& params);

// Whether the reader changes something for these parameters: it deletes marked messages.
bool ReaderPageChangesSomething(const http::Params& params);

// With a "delmsg" parameter, deletes the files of the folder named by the "selected" lines; the
// names of those it deleted.
std::vector<std::string> DeleteMarkedMessages(const platform::Files& files, const http::Params& params,
                                              std::string_view folder);

}  // namespace pages
