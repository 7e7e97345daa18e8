// The pieces every framed page shares: the grey frame, separators, back rows, access denied.
#pragma once

#include <string>
#include <string_view>

#include "pages/html.h"

namespace pages {

Markup PageFrameOpen();
Markup InnerTableOpen();
Markup SectionSeparator();
Markup PageFrameClose();

// A link back to the page it names.
struct BackLink {
    Markup text;       // "Back to the status page"
    std::string href;  // the address as it is, escaped on its way into the page
};
BackLink BackToStatusPage();
Html BackRow(const BackLink& back);

enum class AccessDeniedForm {
    kWithBackLink,     // the status and tools page, instead of its whole frame
    kWithoutBackLink,  // the mailbox settings page and the reader
};
// The text below the page's title "Access denied" (kAccessDeniedTitle).
Html AccessDeniedText(AccessDeniedForm form);
inline constexpr std::string_view kAccessDeniedTitle = "Access denied";

// A grey box around a section's content, width "100%", "80%", "30%" or "25%".
Html SectionBoxOpen(Markup width);
// Closes the box; with one column the grey separator row is left open.
Html SectionBoxClose(int columns);

// A value that may be too long for its cell: cut with an ellipsis where it does not fit, and shown
// whole on hover and, when focusable, on focus (a value inside a link is focused with it).
Html CutText(std::string_view text, bool focusable = true);

// The red line of a save or form that was refused: "Unable to save: " and the reason.
Html UnableToSave(Markup reason);
Html UnableToSave(const Html& reason);

}  // namespace pages
