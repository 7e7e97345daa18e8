// The mailbox settings page.
#include "pages/mailbox_page.h"

#include "pages/mailbox_access.h"
#include "pages/page_frame.h"

namespace pages {

std::string BuildMailboxPage(const PageRequest& request, http::Params& params) {
    const MailboxAccess access = CheckMailboxAccess(
        request.corvane, request.settings, params, request.current_user,
        {.after_owner_test = [&](std::string_view mailbox) {
            corvane::LogMessage(request.corvane, "Getting mailbox info for " + std::string(mailbox), false);
        }});
    if (!access.Granted()) {
        // The refusal still ends with the back link and the frame's closing pieces.
        return access.RefusalText() + SectionSeparator() + BackRow(BackRowForm::kMailboxPage) +
               "</TABLE>\r\n" + PageFrameClose();
    }
    // FIXME: the page itself (message count and size, the autoreply, forwarding and password
    // forms, the lock removal) comes with the mailbox settings.
    return "<H2>Unknown request</H2>";
}

}  // namespace pages
