// A mailbox's size as the mailbox settings page, the reader and the mailbox list show it.
#pragma once

#include <cstdint>

#include "pages/html.h"

namespace pages {

// "{bytes} bytes" below 1048576 bytes, else "{whole megabytes} MB".
Html SizeText(std::uint64_t bytes);

// The size as a line of its own: SizeText and "<BR>".
Html MailboxSizeText(std::uint64_t bytes);

}  // namespace pages
