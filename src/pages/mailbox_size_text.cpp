// The mailbox size line.
#include "pages/mailbox_size_text.h"

namespace pages {

std::string MailboxSizeText(std::uint64_t bytes) {
    constexpr std::uint64_t kMegabyte = 1048576;
    return bytes < kMegabyte ? std::to_string(bytes) + " bytes<BR>"
                             : std::to_string(bytes / kMegabyte) + " MB<BR>";
}

}  // namespace pages
