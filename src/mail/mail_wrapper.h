// One stored message: the values the reader shows of it, and its downloads.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mail/mime_message.h"
#include "platform/files.h"

namespace mail {

// The most body text one message shows inline, and the most of its raw header; the save links
// deliver the rest.
constexpr std::size_t kMaxInlineTextPerMessage = 1 << 20;
// The most of one header value the short header shows.
constexpr std::size_t kMaxShownHeaderText = 8192;

// The start of a text that is shown, and how many bytes after it are not.
struct ShownText {
    std::string text;
    std::size_t left_out = 0;
};

// A part the body shows: a text part or a message part that is not an attachment.
struct ShownPart {
    std::string type;  // the primary type and the subtype as the part names them: "TEXT/PLAIN"
    bool is_text = false;
    int position = 0;  // the part's place in the walk, by which a download asks for it
    // A text part's text, its line ends made CR LF; none for HTML or an empty body.
    std::optional<ShownText> text;
};

// The body as the reader shows it. The root's own body and the parts' texts share
// kMaxInlineTextPerMessage, in that order.
struct ShownBody {
    std::optional<ShownText> raw;  // the root's body lines; none when there are none
    std::vector<ShownPart> parts;  // in walk order
};

struct ShownAttachment {
    std::string disposition;  // "ATTACHMENT", in the letter case the message wrote it
    std::string type;         // as ShownPart::type
    std::string file_name;
    std::string description;
    int position = 0;        // as ShownPart::position
    std::uint64_t size = 0;  // decoded, as its download gives it
    int uu_file = -1;        // a file uuencoded in the text part at position: its place there
};

// Every text it shows is in the locale's display charset; a part download's text too.
class TMailWrapper {
public:
    enum class TVisitMode { vmBody, vmAttachments, vmPick };

    // The files and the locale must outlive the wrapper.
    TMailWrapper(const platform::Files& files, const MailLocale& locale);

    std::string MessageFile;
    int WantedPart = 0;
    int PartCounter = 0;  // after a walk, the number of parts it visited
    std::unique_ptr<TMimePart> PickedPart;
    TVisitMode VisitMode = TVisitMode::vmBody;
    TMimeMess Mess;

    // Reads and parses MessageFile; a missing file leaves the message empty. A file that exists
    // but cannot be read raises text::FileOpenError.
    void LoadMessage();
    // LoadMessage in two steps, for a caller that looks at the text first: the whole of
    // MessageFile, false when there is no such file (raising as LoadMessage does), and the parse.
    bool ReadMessageFile(std::string& contents) const;
    void ParseMessage(std::string contents);

    // For a list of messages, what it shows without the message loaded, whatever its size: the
    // header fields of From, Subject and Date (To stays empty), read from the file's header alone
    // in bounded pieces; the body stays unread, so Body and Attachments find nothing. A missing
    // file leaves the fields empty; one that cannot be read raises as LoadMessage does.
    void LoadHeader();
    // LoadHeader reading no more than the first most_bytes of the file, for a list that reads
    // every message's header: a field past them is left empty.
    void LoadHeaderWithin(std::uint64_t most_bytes);
    // The number of attachments Attachments would list, from a walk of the file's parts that
    // holds a bounded piece of it at a time and reads no further than the last part's header;
    // none for a message whose parts only the whole of it can tell and that is larger than
    // kMaxWholeMessageCounted. Raises as LoadMessage does.
    std::optional<std::size_t> CountAttachments() const;
    static constexpr std::uint64_t kMaxWholeMessageCounted = 1 << 20;

    // The short header's values, each cut to kMaxShownHeaderText bytes with "..." when longer.
    std::string From() const;
    std::string Subject() const;
    // The recipients, each cut like From. The list ends with the first recipient that starts past
    // kMaxShownHeaderText bytes of them: what shows them is no shorter, so it stops there.
    std::vector<std::string> To() const;
    // The date in the locale's short date and long time, the time left out at midnight.
    std::string Date() const;
    // Every header line cut to kMaxInlineTextPerMessage bytes; with decode, its encoded words
    // decoded. The list ends with the first line that starts past kMaxInlineTextPerMessage bytes
    // of them, as To does.
    std::vector<std::string> RawHeaderLines(bool decode) const;

    ShownBody Body();
    std::vector<ShownAttachment> Attachments();

    // The message's lines as the body, with the headers of AddDumpHeaders.
    void DumpMessage(std::string& body, std::vector<std::string>& headers, std::string_view file_name);
    // The decoded part with that walk position as the body, with its download headers; false when
    // the message has no part there (the body stays empty, the headers those of an empty part).
    bool StreamPart(std::string& body, int part_number, std::vector<std::string>& headers);
    // The file_index-th file uuencoded in the text of that part, with its download headers;
    // false when there is none.
    bool StreamUuFile(std::string& body, int part_number, int file_index, std::vector<std::string>& headers);

private:
    void Visit(TMimePart& part);
    void WalkFromRoot(TVisitMode mode);
    ShownText WithinInlineBound(std::string text);

    const platform::Files& files_;
    const MailLocale& locale_;
    bool parsed_ = false;                       // a missing file has no parts to show
    std::size_t inline_text_left_ = 0;          // how much more body text this message shows inline
    ShownBody body_;                            // what the walk of Body finds
    std::vector<ShownAttachment> attachments_;  // what the walk of Attachments finds
};

// A file name as it may stand between the double quotes of a header: no quote, backslash or
// control character.
std::string HeaderSafeFileName(std::string_view name);

// The headers of the whole message's download as a message file, named file_name (UTF-8;
// "message.eml" when empty), made a safe name: no folder, no control, quote or reserved character.
// A name beyond ASCII comes as RFC 6266's filename*, after a plain one for older browsers.
void AddDumpHeaders(std::vector<std::string>& headers, std::string_view file_name);

// The name a download of the message gives: "<subject>.eml", or "<message id>.eml" without a
// subject. The subject is in the locale's display charset; the name is UTF-8.
std::string MessageDownloadName(std::string_view subject, std::string_view msg_id, const MailLocale& locale);

// The headers of a part's download, the part decoded (its body in the display charset or not).
void AddPartHeaders(std::vector<std::string>& headers, const TMimePart& part, const MailLocale& locale);

}  // namespace mail
