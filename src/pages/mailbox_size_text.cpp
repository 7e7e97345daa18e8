// The mailbox size line.
#include "pages/mailbox_size_text.h"

namespace pages {

Html SizeText(std::uint64_t bytes) {
    constexpr std::uint64_t kMegabyte = 1048576;
    Html size;
    if (bytes < kMegabyte) {
        size << bytes << " bytes";
    } else {
        size << bytes / kMegabyte << " MB";
    }
    return size;
}

Html MailboxSizeText(std::uint64_t bytes) {
    Html line = SizeText(bytes);
    line << "<BR>";
    return line;
}

}  // namespace pages
