// The newest entries of the audit trail as a section: the whole server's on the status page, one
// mailbox's on its owner's settings page.
#pragma once

#include <cstddef>
#include <string_view>

#include "pages/html.h"
#include "pages/page_request.h"

namespace pages {

enum class AuditScope {
    kWholeServer,  // every entry, for the administrator
    kOwnMailbox,   // the entries about one mailbox, for its owner
};

constexpr std::size_t kAuditEntriesShown = 50;

// A row of the page's inner table; empty when the server keeps no trail.
Html AuditSection(const PageRequest& request, AuditScope scope, std::string_view mailbox = {});

}  // namespace pages
