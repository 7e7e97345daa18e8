// The reader's HTML of one stored message: the short header lines, the raw header, the body with
// its text boxes and save links, and the attachment list.
#pragma once

#include <string_view>

#include "mail/mail_wrapper.h"
#include "pages/html.h"

namespace pages {

// What a message's save links name: its file and its mailbox, each cut to 255 characters.
struct SaveLinkTarget {
    std::string_view msg_id;
    std::string_view account;
};

// With label, "From: " and so on before the value; each line ends with a line break.
Html FromLine(const mail::TMailWrapper& message, bool label);
Html SubjectLine(const mail::TMailWrapper& message, bool label);
Html DateLine(const mail::TMailWrapper& message, bool label);
// The recipients after one another or one to a line, ended by "..." past kMaxShownHeaderText bytes.
Html ToLine(const mail::TMailWrapper& message, bool label, bool one_per_line);
// Every header line, ended by "..." past kMaxInlineTextPerMessage bytes; with decode, its
// encoded words decoded.
Html RawHeaders(const mail::TMailWrapper& message, bool decode);
// A line for each displayable part, its type in words, with a save link for a text part and a
// text box for its text; the raw body behind "Show source" above them, or as the text when no
// part is shown.
Html BodyHtml(mail::TMailWrapper& message, bool label, const SaveLinkTarget& target);
// A list of the attachments, each "Attachment: name (type in words)" with a save link.
Html AttachmentsHtml(mail::TMailWrapper& message, const SaveLinkTarget& target);

}  // namespace pages
