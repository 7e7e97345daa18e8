// What the pages write to the audit trail: every change, and every read of a mailbox by somebody
// other than its owner.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "pages/page_request.h"

namespace pages {

// One entry as a page or an act gives it: the mailbox it is about (empty: the server as a whole)
// and what was changed or read.
struct AuditNote {
    std::string mailbox;
    std::string change;
    bool operator==(const AuditNote&) const = default;
};

// Appends the entry when the server keeps a trail; a failure to write it goes to the session list.
void RecordInAuditTrail(const PageRequest& request, std::string_view mailbox, std::string_view change);
void RecordInAuditTrail(const PageRequest& request, const std::vector<AuditNote>& notes);

// Whether the administrator reads a mailbox that is not their own, which its owner is to learn of.
bool IsReadByAdministrator(const PageRequest& request, std::string_view mailbox);

}  // namespace pages
