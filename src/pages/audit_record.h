// What the pages write to the audit trail: every change, and every read of a mailbox by somebody
// other than its owner.
#pragma once

#include <string_view>

#include "pages/page_request.h"

namespace pages {

// Appends the entry when the server keeps a trail; a failure to write it goes to the session list.
void RecordInAuditTrail(const PageRequest& request, std::string_view mailbox, std::string_view change);

// Whether the administrator reads a mailbox that is not their own, which its owner is to learn of.
bool IsReadByAdministrator(const PageRequest& request, std::string_view mailbox);

}  // namespace pages
