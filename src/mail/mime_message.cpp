// The message and its header record.
#include "mail/mime_message.h"

#include "mail/encoded_words.h"
#include "mail/mail_date.h"
#include "text/text.h"

namespace mail {

TMessHeader::TMessHeader(const MailLocale& locale) : HeaderCharset(locale.system_charset), locale_(locale) {}

void TMessHeader::Reset() {
    From.clear();
    ToAddresses.clear();
    Subject.clear();
    DateTime = 0;
}

void TMessHeader::ParseHeaderLines(LineSpan lines) {
    Reset();
    std::size_t index = 0;
    while (index < lines.size()) {
        const std::string field = UnfoldHeader(lines, index);
        if (field.empty()) break;
        ParseField(field);
    }
}

void TMessHeader::ParseField(std::string_view field) {
    const std::string_view value = text::TrimView(TextAfter(field, ":"));
    if (text::StartsWithIgnoreCase(field, "FROM:")) {
        From = DecodeEncodedWords(value, HeaderCharset);
    } else if (text::StartsWithIgnoreCase(field, "SUBJECT:")) {
        Subject = DecodeEncodedWords(value, HeaderCharset);
    } else if (text::StartsWithIgnoreCase(field, "TO:")) {
        std::string_view recipients = value;
        while (!recipients.empty()) {
            std::string address =
                DecodeEncodedWords(text::TrimView(FetchQuoted(recipients, ',', '"')), HeaderCharset);
            if (!address.empty()) ToAddresses.push_back(std::move(address));
        }
    } else if (text::StartsWithIgnoreCase(field, "DATE:")) {
        DateTime = ParseMailDate(value, locale_);
    }
}

TMimeMess::TMimeMess(const MailLocale& locale) : RootPart(locale.system_charset), Header(locale) {}

void TMimeMess::SetSource(std::string file_text) {
    source_text_ = std::move(file_text);
    SourceLines.clear();
    const std::string_view all = source_text_;
    std::size_t start = 0;
    for (std::size_t i = all.find_first_of("\r\n"); i != std::string_view::npos;
         i = all.find_first_of("\r\n", start)) {
        SourceLines.push_back(all.substr(start, i - start));
        start = i + (all[i] == '\r' && i + 1 < all.size() && all[i + 1] == '\n' ? 2 : 1);
    }
    if (start < all.size()) SourceLines.push_back(all.substr(start));
}

void TMimeMess::Reset() {
    RootPart.RawLines = {};
    RootPart.Reset();
    SourceLines.clear();
    source_text_.clear();
    Header.Reset();
}

void TMimeMess::Parse() {
    Header.Reset();
    RootPart.RawLines = SourceLines;
    RootPart.ParseStructure();
    // The root's header is the message's header, already unfolded.
    for (const auto& field : RootPart.HeaderLines)
        Header.ParseField(field);
}

}  // namespace mail
