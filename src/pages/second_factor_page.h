// The second factor on the pages: a user's own setup (the key, its otpauth link and QR code, the
// code that confirms it, then the recovery codes once), the mailbox page's section that says
// whether it is on, and the administrator's turning off of a user's second factor (audited). All
// of it only with the sign-in page, whose sessions hold the key while it is being set up.
#pragma once

#include <span>
#include <string_view>

#include "pages/html.h"
#include "pages/page_request.h"
#include "pages/routes.h"

namespace pages {

// The rows of the setup: its page, and the code that turns it on.
std::span<const Route> SecondFactorRoutes();

// The mailbox page's section about the mailbox's second factor: to its owner, whether it is on
// and the way to set it up; to the administrator, on another user's page, the button that turns
// it off. Empty without the sign-in page's secrets.
Html SecondFactorSection(const PageRequest& request, std::string_view mailbox, bool owner);

// The administrator's "Turn off the second factor" of the mailbox's user: what was done, for the
// mailbox page, and the audit trail's note.
SaveOutcome TurnOffSecondFactor(const PageRequest& request, std::string_view mailbox);

}  // namespace pages
