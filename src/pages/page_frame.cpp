// The shared pieces of the framed pages, exactly as the pages send them.
#include "pages/page_frame.h"

namespace pages {

Markup PageFrameOpen() {
    return "<table width=\"760\" cellspacing=\"0\" cellpadding=\"0\" border=\"0\"><TR><td "
           "bgcolor=\"#dddddd\" "
           "width=\"10\" height=\"10\" align=\"left\" valign=\"top\">&nbsp;</TD><td bgcolor=\"#dddddd\" "
           "height=\"10\">&nbsp;</TD><td bgcolor=\"#dddddd\" width=\"10\" height=\"10\" align=\"right\" "
           "valign=\"top\">&nbsp;</TD></TR>\r\n"
           "<TR><td width=\"10\" bgcolor=\"#dddddd\">&nbsp;</TD><td bgcolor=\"#dddddd\" "
           "align=\"center\">\r\n";
}

Markup InnerTableOpen() {
    return "<table width=\"100%\" border=\"0\" cellpadding=\"0\" cellspacing=\"0\">\r\n";
}

Markup SectionSeparator() {
    return "<TR><td bgcolor=\"#dddddd\" height=\"10\">&nbsp;</td></tr>\r\n";
}

Markup PageFrameClose() {
    return "</td><td width=\"10\" bgcolor=\"#dddddd\">&nbsp;</TD></TR><tr><td width=\"10\" "
           "bgcolor=\"#dddddd\" "
           "height=\"10\" align=\"left\" valign=\"bottom\">&nbsp;</TD><td bgcolor=\"#dddddd\" "
           "height=\"10\">&nbsp;</td><td width=\"10\" height=\"10\" "
           "bgcolor=\"#dddddd\">&nbsp;</TD></TR></TABLE>\r\n";
}

BackLink BackToStatusPage() {
    return {"Back to the status page", "/"};
}

Html BackRow(const BackLink& back) {
    Html row("<TR><td align=\"left\"><p class=\"back\"><a href=\"");
    row << back.href << "\">" << back.text << "</a></p></TD></TR>";
    return row;
}

Html AccessDeniedText(AccessDeniedForm form) {
    Html denied("<p>You do not have sufficient privileges to access this document.</p>\r");
    if (form == AccessDeniedForm::kWithBackLink)
        denied << "<p class=\"back\"><a href=\"/\">Back to the start page</a></p>";
    return denied;
}

Html SectionBoxOpen(Markup width) {
    Html box("<tr height=\"1\"><td bgcolor=\"white\"></td></tr><tr><td bgcolor=\"#cccccc\"><table width=\"");
    box << width << "\" cellpadding=\"2\"><tr><td align=\"left\" width=\"100%\" nowrap>\r\n";
    return box;
}

Html SectionBoxClose(int columns) {
    Html html("</TD></TR></TABLE>\r\n</TD>");
    if (columns > 1) html << "<td width=\"100%\">&nbsp;</TD>";
    html << "</TR><tr height=\"1\"><td bgcolor=\"#888888\"></TD>";
    if (columns > 1) html << "<TD></TD></TR>\r\n";
    return html;
}

Html CutText(std::string_view text, bool focusable) {
    Html cut("<span class=\"cut\" title=\"");
    cut << text << (focusable ? Markup("\" tabindex=\"0\">") : Markup("\">")) << text << "</span>";
    return cut;
}

Html UnableToSave(Markup reason) {
    return UnableToSave(Html(reason));
}

Html UnableToSave(const Html& reason) {
    Html line("<font color=\"red\">Unable to save: ");
    line << reason << "</font><BR>";
    return line;
}

}  // namespace pages
