// The pages' entries in the audit trail.
#include "pages/audit_record.h"

#include "text/text.h"

namespace pages {

void RecordInAuditTrail(const PageRequest& request, std::string_view mailbox, std::string_view change) {
    if (request.audit_trail == nullptr) return;
    std::string error;
    if (!request.audit_trail->Record({request.peer_address, request.current_user}, mailbox, change, &error))
        corvane::LogMessage(request.corvane, "Audit trail: " + error, false);
}

void RecordInAuditTrail(const PageRequest& request, const std::vector<AuditNote>& notes) {
    for (const AuditNote& note : notes)
        RecordInAuditTrail(request, note.mailbox, note.change);
}

bool IsReadByAdministrator(const PageRequest& request, std::string_view mailbox) {
    return request.administrator && text::ToUpper(mailbox) != text::ToUpper(request.current_user);
}

}  // namespace pages
