// The mailbox size line.
#include "pages/mailbox_size_text.h"

namespace pages {

Html MailboxSizeText(std::uint64_t bytes) {
    constexpr std::uint64_t kMegabyte = 1048576;
    Html size;
    if (bytes < kMegabyte) {
        size << bytes << " bytes<BR>";
    } else {
        size << bytes / kMegabyte << " MB<BR>";
    }
    return size;
}

}  // namespace pages
