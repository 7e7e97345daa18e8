// The reader's HTML of one stored message.
#include "pages/message_view.h"

#include "pages/mailbox_size_text.h"
#include "pages/mime_type_words.h"
#include "text/html.h"
#include "text/text.h"

namespace pages {
namespace {

constexpr Markup kLineBreak = "<BR>\r\n";
constexpr Markup kTextBoxOpen = "<TEXTAREA ROWS=\"4\" COLS=\"72\" READONLY>\r\n";
constexpr Markup kTextBoxClose = "</TEXTAREA></label><BR>\r\n";
constexpr std::size_t kMaxLinkField = 255;

void AppendSaveLink(Html& html, const SaveLinkTarget& target, int position, Markup text_before_save,
                    int uu_file = -1) {
    // Percent-encoded, the values leave the escaping nothing to change.
    html << "<a href=\"/?action=exec&msgid=" << text::UrlEncode(text::CutTo(target.msg_id, kMaxLinkField))
         << "&account=" << text::UrlEncode(text::CutTo(target.account, kMaxLinkField))
         << "&streampart=" << position;
    if (uu_file >= 0) html << "&uufile=" << uu_file;
    html << "\">" << text_before_save << "save to file</a>";
}

// A link to the page that shows an HTML part in a frame of its own, under a policy that keeps it inert.
void AppendViewLink(Html& html, const SaveLinkTarget& target, int position) {
    html << " <a href=\"/?action=exec&amp;msgid="
         << text::UrlEncode(text::CutTo(target.msg_id, kMaxLinkField))
         << "&amp;account=" << text::UrlEncode(text::CutTo(target.account, kMaxLinkField))
         << "&amp;showpart=" << position << "\">view</a>";
}

// Opens the box inside its label, which tells it from the page's other boxes; the caller closes
// both with kTextBoxClose.
void AppendTextBox(Html& html, const mail::ShownText& text, const Html& label) {
    html << "<label><span class=\"sr-only\">" << label << "</span>" << kTextBoxOpen
         << PageCharsetText{text.text};
    if (text.left_out > 0) html << "\r\n[" << text.left_out << " more bytes: save to file to see all]\r\n";
}

Html HeaderLine(Markup label, std::string_view value) {
    Html line(label);
    line << PageCharsetText{value} << kLineBreak;
    return line;
}

}  // namespace

Html FromLine(const mail::TMailWrapper& message, bool label) {
    return HeaderLine(label ? Markup("From: ") : Markup(""), message.From());
}

Html SubjectLine(const mail::TMailWrapper& message, bool label) {
    return HeaderLine(label ? Markup("Subject: ") : Markup(""), message.Subject());
}

Html DateLine(const mail::TMailWrapper& message, bool label) {
    return HeaderLine(label ? Markup("Date: ") : Markup(""), message.Date());
}

Html ToLine(const mail::TMailWrapper& message, bool label, bool one_per_line) {
    Html line(label ? Markup("To: ") : Markup(""));
    const std::vector<std::string> addresses = message.To();
    for (std::size_t i = 0; i < addresses.size(); ++i) {
        if (line.size() > mail::kMaxShownHeaderText) {
            line << "..." << kLineBreak;
            break;
        }
        line << PageCharsetText{addresses[i]};
        if (one_per_line || i + 1 == addresses.size()) {
            line << kLineBreak;
        } else {
            line << ", ";
        }
    }
    return line;
}

Html RawHeaders(const mail::TMailWrapper& message, bool decode) {
    Html html;
    for (const auto& line : message.RawHeaderLines(decode)) {
        if (html.size() > mail::kMaxInlineTextPerMessage) {
            html << "..." << kLineBreak;
            break;
        }
        html << PageCharsetText{line} << kLineBreak;
    }
    return html;
}

Html BodyHtml(mail::TMailWrapper& message, bool label, const SaveLinkTarget& target) {
    Html html;
    const mail::ShownBody body = message.Body();
    // The stored bytes (base64, quoted-printable, another charset) are the source: with the text
    // decoded below they wait behind "Show source"; a body with nothing decoded shows them as its text.
    if (body.raw) {
        const bool decoded = !body.parts.empty();
        if (decoded) html << "<details class=\"source\"><summary>Show source</summary>\r\n";
        if (label && !decoded) html << "<p class=\"part\">Text</p>\r\n";
        Html box_label(decoded ? Markup("Source of ") : Markup("Text of "));
        box_label << target.msg_id;
        AppendTextBox(html, *body.raw, box_label);
        html << "\r\n" << kTextBoxClose;
        if (decoded) html << "</details>\r\n";
    }
    for (const auto& part : body.parts) {
        html << "<p class=\"part\">" << MimeTypeInWords(part.type);
        if (part.is_text) {
            html << " ";
            AppendSaveLink(html, target, part.position, "");
            if (text::EqualsIgnoreCase(part.type, "TEXT/HTML")) AppendViewLink(html, target, part.position);
        }
        html << "</p>\r\n";
        if (part.text) {
            Html box_label;
            box_label << MimeTypeInWords(part.type) << " of " << target.msg_id;
            if (body.parts.size() > 1) box_label << ", part " << part.position;
            AppendTextBox(html, *part.text, box_label);
            html << kTextBoxClose;
        }
    }
    return html;
}

Html AttachmentsHtml(mail::TMailWrapper& message, const SaveLinkTarget& target) {
    Html html;
    const auto attachments = message.Attachments();
    if (attachments.empty()) return html;
    html << "<ul class=\"attachments\">";
    for (const auto& attachment : attachments) {
        // "Attachment: report.pdf (PDF document, 603 bytes)", the sender's description after it.
        html << "<li>"
             << (text::EqualsIgnoreCase(attachment.disposition, "inline") ? Markup("Inline part")
                                                                          : Markup("Attachment"));
        if (!attachment.file_name.empty()) html << ": " << PageCharsetText{attachment.file_name};
        html << " (" << MimeTypeInWords(attachment.type) << ", " << SizeText(attachment.size) << ")";
        if (!attachment.description.empty()) html << " " << PageCharsetText{attachment.description};
        AppendSaveLink(html, target, attachment.position, " ", attachment.uu_file);
        html << "</li>";
    }
    html << "</ul>\r\n";
    return html;
}

}  // namespace pages
