// A mailbox's size as the mailbox settings page and the reader show it.
#pragma once

#include <cstdint>

#include "pages/html.h"

namespace pages {

// "{bytes} bytes<BR>" below 1048576 bytes, else "{whole megabytes} MB<BR>".
Html MailboxSizeText(std::uint64_t bytes);

}  // namespace pages
