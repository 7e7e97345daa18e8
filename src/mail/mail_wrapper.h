// One stored message turned into the reader's HTML fragments, or into one download.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "mail/mime_message.h"
#include "platform/files.h"

namespace mail {

class TMailWrapper {
public:
    enum class TVisitMode { vmBody, vmAttachments, vmPick };

    // The files and the locale must outlive the wrapper.
    TMailWrapper(const platform::Files& files, const MailLocale& locale);

    std::string MessageFile;
    std::string HtmlBuffer;
    std::string LinkMsgId;    // at most 255 characters
    std::string LinkAccount;  // at most 255 characters
    int WantedPart = 0;
    int PartCounter = 0;
    std::unique_ptr<TMimePart> PickedPart;
    TVisitMode VisitMode = TVisitMode::vmBody;
    TMimeMess Mess;

    // Reads and parses MessageFile; a missing file leaves the message empty. A file that exists
    // but cannot be read raises text::FileOpenError.
    void LoadMessage();

    std::string FromLine(bool label) const;
    std::string SubjectLine(bool label) const;
    std::string DateLine(bool label) const;
    std::string ToLine(bool label, bool one_per_line) const;
    // Every header line, escaped; with decode, its encoded words decoded first.
    std::string RawHeaders(bool decode) const;
    // The raw body, then a line and a text box for each displayable part, with save links.
    std::string BodyHtml(bool label, std::string_view msg_id, std::string_view account);
    // A bullet line with a save link for each attachment.
    std::string AttachmentsHtml(std::string_view msg_id, std::string_view account);

    // The message's lines as the body, with the headers of a file download named file_name
    // ("mimedump.txt" when empty).
    void DumpMessage(std::string& body, std::vector<std::string>& headers, std::string_view file_name);
    // The decoded part with that walk position as the body, with its download headers.
    void StreamPart(std::string& body, int part_number, std::vector<std::string>& headers);

private:
    void Visit(TMimePart& part);
    void WalkFromRoot(TVisitMode mode, std::string_view msg_id, std::string_view account);
    std::string SaveLink(std::string_view text_before_save) const;
    void AppendTextBox(std::string_view text);

    const platform::Files& files_;
    const MailLocale& locale_;
    bool parsed_ = false;               // a missing file has no parts to show
    std::size_t inline_text_left_ = 0;  // how much more body text this message shows inline
};

// The most body text one message shows inline, and the most of its raw header; the save links
// deliver the rest.
constexpr std::size_t kMaxInlineTextPerMessage = 1 << 20;
// The most of one header value the short header shows.
constexpr std::size_t kMaxShownHeaderText = 8192;

// A file name as it may stand between the double quotes of a header: no quote, backslash or
// control character.
std::string HeaderSafeFileName(std::string_view name);

}  // namespace mail
