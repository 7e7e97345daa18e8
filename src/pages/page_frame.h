// The pieces every framed page shares: the grey frame, separators, back rows, access denied.
#pragma once

#include <string>

namespace pages {

std::string PageFrameOpen();
std::string InnerTableOpen();
std::string SectionSeparator();
std::string PageFrameClose();

enum class BackRowForm {
    kStatusPage,   // the status and tools page
    kMailboxPage,  // the mailbox settings page and the reader
};
std::string BackRow(BackRowForm form);

enum class AccessDeniedForm {
    kWithBackLink,     // the status and tools page, instead of its whole frame
    kWithoutBackLink,  // the mailbox settings page and the reader
};
std::string AccessDeniedText(AccessDeniedForm form);

}  // namespace pages
