// The message wrapper: HTML fragments and downloads.
#include "mail/mail_wrapper.h"

#include "mail/encoded_words.h"
#include "mail/mail_date.h"
#include "text/date_text.h"
#include "text/html.h"
#include "text/named_error.h"
#include "text/text.h"

namespace mail {
namespace {

constexpr std::string_view kLineBreak = "<BR>\r\n";
constexpr std::string_view kTextBoxOpen = "<TEXTAREA ROWS=\"4\" COLS=\"72\" READONLY>\r\n";
constexpr std::size_t kMaxLinkField = 255;

// The text with every line ending in CR LF, as the text box shows it.
std::string NormalizedLines(std::string_view s) {
    std::string out;
    out.reserve(s.size() + 2);
    std::size_t start = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\r' && s[i] != '\n') continue;
        out.append(s.substr(start, i - start)).append("\r\n");
        if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < s.size()) out.append(s.substr(start)).append("\r\n");
    return out;
}

std::string JoinedLines(LineSpan lines) {
    std::string joined;
    for (const auto line : lines)
        joined.append(line).append("\r\n");
    return joined;
}

}  // namespace

std::string HeaderSafeFileName(std::string_view name) {
    std::string safe(name);
    for (char& c : safe) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\' || byte < 32 || byte == 127) c = '_';
    }
    return safe;
}

TMailWrapper::TMailWrapper(const platform::Files& files, const MailLocale& locale)
    : Mess(locale), files_(files), locale_(locale) {}

void TMailWrapper::LoadMessage() {
    Mess.Reset();
    parsed_ = false;
    if (!files_.FileExists(MessageFile)) return;
    std::string contents;
    std::string error;
    if (files_.ReadFile(MessageFile, contents, &error, platform::Sharing::kFullSharing) !=
        platform::ReadStatus::kOk) {
        throw text::FileOpenError("Cannot open file \"" + MessageFile + "\". " + error);
    }
    Mess.SetSource(std::move(contents));
    Mess.Parse();
    parsed_ = true;
}

namespace {

// A header value as the short header shows it: cut where no real header reaches.
std::string ShownValue(std::string_view value) {
    std::string html = text::HtmlEscape(value.substr(0, kMaxShownHeaderText));
    if (value.size() > kMaxShownHeaderText) html += "...";
    return html;
}

}  // namespace

std::string TMailWrapper::FromLine(bool label) const {
    return (label ? "From: " : "") + ShownValue(Mess.Header.From) + std::string(kLineBreak);
}

std::string TMailWrapper::SubjectLine(bool label) const {
    return (label ? "Subject: " : "") + ShownValue(Mess.Header.Subject) + std::string(kLineBreak);
}

std::string TMailWrapper::DateLine(bool label) const {
    return (label ? "Date: " : "") +
           text::FormatLocaleDateTime(LocalTimeOfDate(Mess.Header.DateTime), locale_.formats, true) +
           std::string(kLineBreak);
}

std::string TMailWrapper::ToLine(bool label, bool one_per_line) const {
    std::string line = label ? "To: " : "";
    const auto& addresses = Mess.Header.ToAddresses;
    for (std::size_t i = 0; i < addresses.size(); ++i) {
        if (line.size() > kMaxShownHeaderText) {
            line += "...";
            line += kLineBreak;
            break;
        }
        line += ShownValue(addresses[i]);
        if (one_per_line || i + 1 == addresses.size()) {
            line += kLineBreak;
        } else {
            line += ", ";
        }
    }
    return line;
}

std::string TMailWrapper::RawHeaders(bool decode) const {
    std::string html;
    for (const auto& line : Mess.RootPart.HeaderLines) {
        if (html.size() > kMaxInlineTextPerMessage) {
            html += "...";
            html += kLineBreak;
            break;
        }
        const std::string_view shown = std::string_view(line).substr(0, kMaxInlineTextPerMessage);
        if (decode && HasMimeDelimiters(shown)) {
            text::AppendHtmlEscaped(html, DecodeEncodedWords(shown, locale_.system_charset));
        } else {
            text::AppendHtmlEscaped(html, shown);
        }
        html += kLineBreak;
    }
    return html;
}

void TMailWrapper::AppendTextBox(std::string_view text) {
    HtmlBuffer += kTextBoxOpen;
    const std::size_t shown = std::min(text.size(), inline_text_left_);
    inline_text_left_ -= shown;
    text::AppendHtmlEscaped(HtmlBuffer, text.substr(0, shown));
    if (shown < text.size()) {
        HtmlBuffer +=
            "\r\n[" + std::to_string(text.size() - shown) + " more bytes: save to file to see all]\r\n";
    }
}

std::string TMailWrapper::BodyHtml(bool label, std::string_view msg_id, std::string_view account) {
    std::string html;
    inline_text_left_ = kMaxInlineTextPerMessage;
    const std::string raw_body = JoinedLines(Mess.RootPart.BodyLines);
    if (!raw_body.empty()) {
        if (label) html += "Body:<BR>\r\n";
        HtmlBuffer.clear();
        AppendTextBox(raw_body);
        html += HtmlBuffer;
        html += "\r\n</TEXTAREA><BR>\r\n";
    }
    WalkFromRoot(TVisitMode::vmBody, msg_id, account);
    html += HtmlBuffer;
    HtmlBuffer.clear();
    return html;
}

std::string TMailWrapper::AttachmentsHtml(std::string_view msg_id, std::string_view account) {
    WalkFromRoot(TVisitMode::vmAttachments, msg_id, account);
    std::string html = std::move(HtmlBuffer);
    HtmlBuffer.clear();
    return html;
}

void TMailWrapper::WalkFromRoot(TVisitMode mode, std::string_view msg_id, std::string_view account) {
    Mess.RootPart.OnVisit = [this](TMimePart& part) { Visit(part); };
    HtmlBuffer.clear();
    PartCounter = 0;
    LinkMsgId = text::CutTo(msg_id, kMaxLinkField);
    LinkAccount = text::CutTo(account, kMaxLinkField);
    VisitMode = mode;
    if (parsed_) Mess.RootPart.Walk();
}

std::string TMailWrapper::SaveLink(std::string_view text_before_save) const {
    // The link's values are percent-encoded, which leaves nothing to escape in its attribute.
    const std::string target = "/?action=exec&msgid=" + text::UrlEncode(LinkMsgId) +
                               "&account=" + text::UrlEncode(LinkAccount) +
                               "&streampart=" + std::to_string(PartCounter);
    return "<a href=\"" + target + "\">" + std::string(text_before_save) + "save to file</a>";
}

void TMailWrapper::Visit(TMimePart& part) {
    const bool attachment = text::EqualsIgnoreCase(part.Disposition, "ATTACHMENT");
    switch (VisitMode) {
        case TVisitMode::vmPick:
            if (PartCounter == WantedPart && PickedPart) PickedPart->CopyFrom(part);
            break;
        case TVisitMode::vmAttachments:
            if (attachment) {
                HtmlBuffer += "&bull; ";
                text::AppendHtmlEscaped(HtmlBuffer,
                                        part.Disposition + " " + part.PrimaryType + "/" + part.SubType);
                if (!part.FileName.empty()) text::AppendHtmlEscaped(HtmlBuffer, " " + part.FileName);
                if (!part.Description.empty()) text::AppendHtmlEscaped(HtmlBuffer, " " + part.Description);
                HtmlBuffer += SaveLink(" ");
                HtmlBuffer += kLineBreak;
            }
            break;
        case TVisitMode::vmBody: {
            const bool is_text = part.PrimaryKind == MediaKind::pkText;
            if ((!is_text && part.PrimaryKind != MediaKind::pkMessage) || attachment) break;
            part.DecodeBody();
            HtmlBuffer += "MsgPart ";
            text::AppendHtmlEscaped(HtmlBuffer, part.PrimaryType + "/" + part.SubType);
            if (is_text) HtmlBuffer += " " + SaveLink("");
            HtmlBuffer += kLineBreak;
            if (is_text && !text::EqualsIgnoreCase(part.SubType, "HTML") && !part.DecodedBody.empty()) {
                AppendTextBox(NormalizedLines(part.DecodedBody));
                HtmlBuffer += "</TEXTAREA><BR>\r\n";
            }
            // The text is shown; keeping it would hold the message's text twice.
            std::string().swap(part.DecodedBody);
            break;
        }
    }
    ++PartCounter;
}

void TMailWrapper::DumpMessage(std::string& body, std::vector<std::string>& headers,
                               std::string_view file_name) {
    const std::string name = HeaderSafeFileName(file_name.empty() ? "mimedump.txt" : file_name);
    body.reserve(body.size() + Mess.SourceText().size() + 2);
    for (const auto line : Mess.SourceLines)
        body.append(line).append("\r\n");
    headers.push_back("Content-Type: application/octet-stream; name=" + name);
    headers.push_back("Content-Disposition: attachment; filename=\"" + name + "\"");
}

void TMailWrapper::StreamPart(std::string& body, int part_number, std::vector<std::string>& headers) {
    Mess.RootPart.OnVisit = [this](TMimePart& part) { Visit(part); };
    PartCounter = 0;
    WantedPart = part_number;
    VisitMode = TVisitMode::vmPick;
    PickedPart = std::make_unique<TMimePart>(locale_.system_charset);
    Mess.RootPart.Walk();

    PickedPart->DecodeBody();
    if (body.empty()) {
        body = std::move(PickedPart->DecodedBody);
    } else {
        body += PickedPart->DecodedBody;
    }
    headers.push_back("Content-type: " +
                      HeaderSafeFileName(PickedPart->PrimaryType + "/" + PickedPart->SubType));
    headers.push_back(
        "Content-Disposition: attachment; filename=\"" +
        HeaderSafeFileName(PickedPart->FileName.empty() ? "mimepart.txt" : PickedPart->FileName) + "\"");
    PickedPart.reset();
}

}  // namespace mail
