// Mailbox folder names and the mailbox password kept in each folder's PASSWD.CV.
#pragma once

#include <string>
#include <string_view>

#include "corvane/corvane_context.h"

namespace corvane {

// The name without blanks and control characters at both ends, cut to 80 characters, and to its
// first 8 when ShortMailboxNames is set.
std::string MailboxFolderName(const CorvaneSettings& settings, std::string_view mailbox);

// POP3_access of MailboxRoot + folder + "\PASSWD.CV"; empty when the mailbox or the key is missing.
std::string GetMailboxPassword(CorvaneContext& context, const CorvaneSettings& settings,
                               std::string_view folder);

}  // namespace corvane
