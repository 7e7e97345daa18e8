// The pieces every framed page shares: the grey frame, separators, back rows, access denied.
#pragma once

#include "pages/html.h"

namespace pages {

Markup PageFrameOpen();
Markup InnerTableOpen();
Markup SectionSeparator();
Markup PageFrameClose();

enum class BackRowForm {
    kStatusPage,   // the status and tools page
    kMailboxPage,  // the mailbox settings page and the reader
};
Markup BackRow(BackRowForm form);

enum class AccessDeniedForm {
    kWithBackLink,     // the status and tools page, instead of its whole frame
    kWithoutBackLink,  // the mailbox settings page and the reader
};
Html AccessDeniedText(AccessDeniedForm form);

// A grey box around a section's content, width "100%", "80%", "30%" or "25%".
Html SectionBoxOpen(Markup width);
// Closes the box; with one column the grey separator row is left open.
Html SectionBoxClose(int columns);

// The red line of a save or form that was refused: "Unable to save: " and the reason.
Html UnableToSave(Markup reason);
Html UnableToSave(const Html& reason);

}  // namespace pages
