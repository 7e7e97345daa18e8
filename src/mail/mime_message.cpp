// The message and its header record.
#include "mail/mime_message.h"

#include <algorithm>
#include <cstring>

#include "mail/charset_conversion.h"
#include "mail/encoded_words.h"
#include "mail/mail_date.h"
#include "text/text.h"

namespace mail {

TMessHeader::TMessHeader(const MailLocale& locale)
    : HeaderCharset(locale.DisplayCharset()), locale_(locale) {}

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

std::string TMessHeader::Decoded(std::string_view value) const {
    // Bytes outside encoded words are in the system's charset, as an undeclared body is.
    if (HeaderCharset == locale_.system_charset) return DecodeEncodedWords(value, HeaderCharset);
    return DecodeEncodedWords(ConvertCharsetText(value, locale_.system_charset, HeaderCharset),
                              HeaderCharset);
}

void TMessHeader::ParseField(std::string_view field) {
    const std::string_view value = text::TrimView(TextAfter(field, ":"));
    if (text::StartsWithIgnoreCase(field, "FROM:")) {
        From = Decoded(value);
    } else if (text::StartsWithIgnoreCase(field, "SUBJECT:")) {
        Subject = Decoded(value);
    } else if (text::StartsWithIgnoreCase(field, "TO:")) {
        std::string_view recipients = value;
        while (!recipients.empty()) {
            std::string address = Decoded(text::TrimView(FetchQuoted(recipients, ',', '"')));
            if (!address.empty()) ToAddresses.push_back(std::move(address));
        }
    } else if (text::StartsWithIgnoreCase(field, "DATE:")) {
        DateTime = ParseMailDate(value, locale_);
    }
}

TMimeMess::TMimeMess(const MailLocale& locale)
    : RootPart(locale.DisplayCharset(), locale.system_charset), Header(locale) {}

void TMimeMess::SetSource(std::string file_text) {
    source_text_ = std::move(file_text);
    SourceLines.clear();
    const std::string_view all = source_text_;
    const char* const data = all.data();
    const std::size_t size = all.size();
    SourceLines.reserve(static_cast<std::size_t>(std::count(all.begin(), all.end(), '\n')) + 1);
    // Lines end at LF (with a CR before it or not) and at a lone CR; memchr finds both fast.
    std::size_t start = 0;
    while (start < size) {
        const void* lf = std::memchr(data + start, '\n', size - start);
        const std::size_t end = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - data) : size;
        while (const void* cr = std::memchr(data + start, '\r', end - start)) {
            const auto at = static_cast<std::size_t>(static_cast<const char*>(cr) - data);
            if (at + 1 == end && lf) break;  // the CR of CR LF
            SourceLines.push_back(all.substr(start, at - start));
            start = at + 1;
        }
        if (start >= end && !lf) break;
        const std::size_t line_end = end > start && lf && data[end - 1] == '\r' ? end - 1 : end;
        SourceLines.push_back(all.substr(start, line_end - start));
        start = end + 1;
    }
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
