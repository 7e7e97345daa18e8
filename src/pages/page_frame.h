// The pieces every framed page shares: the grey frame, separators, back rows, access denied.
#pragma once

#include <string>
#include <string_view>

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

// A grey box around a section's content, width "100%", "80%", "30%" or "25%".
std::string SectionBoxOpen(std::string_view width);
// Closes the box; with one column the grey separator row is left open.
std::string SectionBoxClose(int columns);

// The red line of a save or form that was refused: "Unable to save: " and the reason.
std::string UnableToSave(std::string_view reason);

}  // namespace pages
