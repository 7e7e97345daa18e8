// The audit trail's section.
#include "pages/audit_section.h"

#include "text/text.h"

namespace pages {

Html AuditSection(const PageRequest& request, AuditScope scope, std::string_view mailbox) {
    Html html;
    if (request.audit_trail == nullptr) return html;
    const bool whole = scope == AuditScope::kWholeServer;
    const std::string wanted = text::ToUpper(mailbox);
    const auto entries = request.audit_trail->Newest(kAuditEntriesShown, [&](const audit::AuditEntry& entry) {
        return whole || text::ToUpper(entry.mailbox) == wanted;
    });
    html << "<TR><td align=\"left\">"
         << (whole ? Markup("<H2>Audit trail (latest entries)</H2>")
                   : Markup("<H2>Changes and reads of this mailbox (latest entries)</H2>"));
    if (entries.empty()) {
        html << "<P>No entries.</P></TD></TR>";
        return html;
    }
    html << "<table class=\"audit-trail\"><thead><tr><th>Time</th><th>Address</th><th>User</th>"
         << (whole ? Markup("<th>Mailbox</th>") : Markup("")) << "<th>Change</th></tr></thead><tbody>";
    for (const auto& entry : entries) {
        html << "<tr><td>" << entry.time << "</td><td>" << entry.peer << "</td><td>" << entry.user << "</td>";
        if (whole) html << "<td>" << entry.mailbox << "</td>";
        html << "<td>" << entry.change << "</td></tr>";
    }
    html << "</tbody></table></TD></TR>";
    return html;
}

}  // namespace pages
