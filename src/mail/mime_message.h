// A stored message: its lines, the header record the pages show, and its tree of MIME parts.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "mail/mail_locale.h"
#include "mail/mime_part.h"

namespace mail {

// The few header fields the pages show, encoded words decoded into HeaderCharset.
class TMessHeader {
public:
    explicit TMessHeader(const MailLocale& locale);

    std::string From;                      // the last "From:" line
    std::vector<std::string> ToAddresses;  // every recipient of every "To:" line
    std::string Subject;                   // the last "Subject:" line
    double DateTime = 0;                   // the last "Date:" line in local time; 0 without one
    CharsetId HeaderCharset;

    // Empties the fields; HeaderCharset is kept.
    void Reset();
    // Reads the fields of the header that starts the lines.
    void ParseHeaderLines(LineSpan lines);
    // Takes one unfolded header field into the record.
    void ParseField(std::string_view field);

private:
    // A header value with its encoded words decoded into HeaderCharset.
    std::string Decoded(std::string_view value) const;

    const MailLocale& locale_;
};

class TMimeMess {
public:
    // The locale must outlive the message.
    explicit TMimeMess(const MailLocale& locale);
    TMimeMess(const TMimeMess&) = delete;
    TMimeMess& operator=(const TMimeMess&) = delete;

    TMimePart RootPart;
    std::vector<std::string_view> SourceLines;  // the file's lines, viewing its text held here
    TMessHeader Header;

    // Takes the file's text and splits it into SourceLines (CR LF, LF and CR end a line).
    void SetSource(std::string file_text);
    // The text SourceLines view.
    const std::string& SourceText() const { return source_text_; }
    void Reset();
    void Parse();

private:
    std::string source_text_;
};

}  // namespace mail
