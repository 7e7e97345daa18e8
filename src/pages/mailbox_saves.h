// What the mailbox settings page stores in the mailbox folder: the autoreply, the forwarding,
// and the removal of a left-over IMAP lock. Each file is replaced whole.
#pragma once

#include <string>
#include <string_view>

#include "corvane/corvane_context.h"
#include "http/params.h"
#include "pages/html.h"
#include "pages/save_outcome.h"

namespace pages {

// Refused, with a red "Unable to save: " line, when a check fails; nothing is written then.
SaveOutcome SaveAutoreply(corvane::CorvaneContext& context, const http::Params& params,
                          std::string_view folder);
SaveOutcome SaveForward(corvane::CorvaneContext& context, const http::Params& params,
                        std::string_view folder);
// True when a lock was there and is gone.
bool RemoveImapLock(corvane::CorvaneContext& context, std::string_view folder, Html& page);

}  // namespace pages
