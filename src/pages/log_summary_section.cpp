// The Holdgate summary.
#include "pages/log_summary_section.h"

#include <string>
#include <string_view>

namespace pages {
namespace {

// Inserts c before the position-th character (counted from 1) when the text has that character,
// so a short or empty stamp stays short instead of growing stray separators.
void InsertBefore(std::string& s, std::size_t position, char c) {
    if (position >= 1 && position <= s.size()) s.insert(position - 1, 1, c);
}

// YYYYMMDD HHMMSS as YYYY-MM-DD HH:MM:SS.
std::string FormatStamp(std::string stamp) {
    InsertBefore(stamp, 14, ':');
    InsertBefore(stamp, 12, ':');
    InsertBefore(stamp, 7, '-');
    InsertBefore(stamp, 5, '-');
    return stamp;
}

// YYYYMMDD as YYYY-MM-DD.
std::string FormatDateKey(std::string key) {
    InsertBefore(key, 7, '-');
    InsertBefore(key, 5, '-');
    return key;
}

// The text of a single-quoted script string inside an HTML attribute: the browser decodes
// character references in the attribute before the script runs, so "&" must not reach it either.
std::string ScriptStringText(std::string_view value) {
    std::string out;
    for (const char c : value) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\'':
                out += "\\'";
                break;
            case '&':
                out += "\\x26";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// A share without a base shows this mark in place of the number.
std::string ShareText(const corvane::HoldgateShare& share) {
    return share ? std::to_string(*share) : "-";
}

void AppendTitledItems(Html& out, const corvane::HoldgateFigures& f, Markup line_end) {
    out << "<li title=\"" << ShareText(f.unlocked_share)
        << "% of all refused connections\">Unlocked: " << f.unlocked << "</li>" << line_end;
    out << "<li title=\"" << ShareText(f.ok_list_share)
        << "% of all allowed connections\">Already on OK list: " << f.ok_list << "</li>" << line_end;
    out << "<li title=\"" << ShareText(f.whitelisted_share)
        << "% of all allowed connections\">Whitelisted: " << f.whitelisted << "</li>" << line_end;
}

void AppendDayBlock(Html& out, const corvane::HoldgateDay& day) {
    const corvane::HoldgateFigures& f = day.figures;
    out << "<DIV id=\"" << day.key << "\">\r\n";
    out << "<a href=\"#" << day.key
        << "\" Title=\"Show/hide details\" onClick=\"javascript: hdr=document.getElementById('f"
        << ScriptStringText(day.key)
        << "'); if(hdr.style.display=='block') {hdr.style.display='none';} else "
           "hdr.style.display='block';return false;\">"
        << FormatDateKey(day.key) << "</a></DIV>\r\n";
    out << "<DIV id=\"f" << day.key << "\" style=\"display:none; background:whitesmoke\"><ul>";
    out << "<li>Total connections: " << f.total << "\r\n";
    out << "<li>Handled by Holdgate: " << f.handled << " (" << ShareText(f.handled_share) << "%)</li><ul>";
    out << "<li>Refused: " << f.refused << " (" << ShareText(f.refused_share) << "%)</li>";
    out << "<li>Allowed: " << f.allowed << " (" << ShareText(f.allowed_share) << "%)</li><ul>";
    AppendTitledItems(out, f, "");
    out << "</ul></ul></ul></DIV>\r\n";
}

void AppendTotals(Html& out, const corvane::HoldgateFigures& f) {
    out << "<h3>TOTALS</H3>\r\n<ul>\r\n";
    out << "<li>Total connections: " << f.total << "</li>\r\n";
    out << "<li>Handled by Holdgate: " << f.handled << " (" << ShareText(f.handled_share) << "%)</li><ul>";
    out << "<li>Refused: " << f.refused << " (" << ShareText(f.refused_share) << "%)</li>";
    out << "<li>Allowed: " << f.allowed << " (" << ShareText(f.allowed_share) << "%)</li><ul>\r\n";
    AppendTitledItems(out, f, "\r\n");
    out << "</ul></ul></ul>";
}

}  // namespace

Html RenderLogSummary(const corvane::HoldgateSummary& summary) {
    Html html;
    html << "<H2>Log summary</H2><H4>From " << FormatStamp(summary.start_stamp) << " to "
         << FormatStamp(summary.end_stamp) << "</H4>";
    for (const auto& day : summary.days)
        AppendDayBlock(html, day);
    AppendTotals(html, summary.totals);
    return html;
}

}  // namespace pages
