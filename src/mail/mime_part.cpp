// The MIME part: header fields, structure, body decoding and the walk.
#include "mail/mime_part.h"

#include "mail/charset_conversion.h"
#include "mail/encoded_words.h"
#include "mail/transfer_codecs.h"
#include "text/text.h"

namespace mail {
namespace {

std::string JoinLines(LineSpan lines) {
    std::size_t size = 0;
    for (const auto line : lines)
        size += line.size() + 2;
    std::string joined;
    joined.reserve(size);
    for (const auto line : lines)
        joined.append(line).append("\r\n");
    return joined;
}

// The text after the first colon of a header line, trimmed and upper-cased.
std::string UpperValue(std::string_view line) {
    return text::ToUpper(text::TrimView(TextAfter(line, ":")));
}

// Whether the stretch, with double quotes and blanks taken out, declares its content type.
bool DeclaresContentType(std::string_view stretch) {
    constexpr std::string_view kDeclaration = "HTTP-EQUIV=CONTENT-TYPE";
    std::string squeezed;
    squeezed.reserve(stretch.size());
    for (const char c : stretch) {
        if (c != '"' && !text::IsBlank(c)) squeezed.push_back(text::ToUpperAscii(c));
    }
    return squeezed.find(kDeclaration) != std::string::npos;
}

// An HTML text that names its charset in a meta tag is left as it is.
bool HtmlDeclaresCharset(std::string_view html) {
    const std::size_t head_end = text::FindIgnoreCase(html, "</HEAD>");
    if (head_end != std::string_view::npos) {
        std::string_view head = html.substr(0, head_end);
        const std::size_t head_start = text::FindIgnoreCase(head, "<HEAD>");
        if (head_start != std::string_view::npos) head = head.substr(head_start + 6);
        if (DeclaresContentType(head)) return true;
    }
    return DeclaresContentType(html.substr(0, 2048));
}

}  // namespace

TMimePart::TMimePart(CharsetId display_charset, CharsetId assumed_charset)
    : DefaultCharsetName(CharsetToName(assumed_charset)), DisplayCharset(display_charset) {}

void TMimePart::Reset() {
    PrimaryType.clear();
    TransferEncoding.clear();
    CharsetName.clear();
    SubType.clear();
    Disposition.clear();
    Description.clear();
    Boundary.clear();
    FileName.clear();
    PrimaryKind = MediaKind::pkText;
    EncodingKind = TransferKind::ekSevenBit;
    SourceCharset = CharsetId::kIso8859_1;
    BodyLines = {};
    HeaderLines.clear();
    Preamble = {};
    DecodedBody.clear();
    ConvertCharset = true;
    BodyInDisplayCharset = false;
    FreeChildren();
}

void TMimePart::CopyFrom(const TMimePart& other) {
    SetPrimaryType(other.PrimaryType);
    SetTransferEncoding(other.TransferEncoding);
    SetCharsetName(other.CharsetName);
    DefaultCharsetName = other.DefaultCharsetName;
    PrimaryKind = other.PrimaryKind;
    EncodingKind = other.EncodingKind;
    SourceCharset = other.SourceCharset;
    DisplayCharset = other.DisplayCharset;
    SubType = other.SubType;
    Description = other.Description;
    Disposition = other.Disposition;
    Boundary = other.Boundary;
    FileName = other.FileName;
    RawLines = other.RawLines;
    BodyLines = other.BodyLines;
    HeaderLines = other.HeaderLines;
    Preamble = other.Preamble;
    ConvertCharset = other.ConvertCharset;
}

void TMimePart::SetPrimaryType(std::string_view type) {
    PrimaryType = type;
    if (text::StartsWithIgnoreCase(type, "TEXT")) {
        PrimaryKind = MediaKind::pkText;
    } else if (text::StartsWithIgnoreCase(type, "MULTIPART")) {
        PrimaryKind = MediaKind::pkMultipart;
    } else if (text::StartsWithIgnoreCase(type, "MESSAGE")) {
        PrimaryKind = MediaKind::pkMessage;
    } else {
        PrimaryKind = MediaKind::pkBinary;
    }
}

void TMimePart::SetTransferEncoding(std::string_view encoding) {
    TransferEncoding = encoding;
    struct Prefix {
        std::string_view text;
        TransferKind kind;
    };
    static constexpr Prefix kPrefixes[] = {
        {"8BIT", TransferKind::ekEightBit}, {"QUOTED-PRINTABLE", TransferKind::ekQuotedPrintable},
        {"BASE64", TransferKind::ekBase64}, {"X-UU", TransferKind::ekUU},
        {"X-XX", TransferKind::ekXX},
    };
    EncodingKind = TransferKind::ekSevenBit;
    for (const auto& prefix : kPrefixes) {
        if (text::StartsWithIgnoreCase(encoding, prefix.text)) {
            EncodingKind = prefix.kind;
            break;
        }
    }
}

void TMimePart::SetCharsetName(std::string_view name) {
    if (name.empty()) return;
    CharsetName = name;
    SourceCharset = CharsetFromName(name);
}

TMimePart& TMimePart::AddChild() {
    auto child = std::make_unique<TMimePart>(DisplayCharset);
    child->DefaultCharsetName = DefaultCharsetName;
    Children.push_back(std::move(child));
    return *Children.back();
}

TMimePart* TMimePart::ChildAt(std::size_t index) const {
    return index < Children.size() ? Children[index].get() : nullptr;
}

void TMimePart::ParseContentHeaders() {
    SetPrimaryType("text");
    SubType = "plain";
    Description.clear();
    SetCharsetName(DefaultCharsetName);
    FileName.clear();
    SetTransferEncoding("8BIT");
    Disposition.clear();
    std::string disposition_file_name;

    for (const auto& line : HeaderLines) {
        // Every field read here is a "Content-" one; the others (most of a message's) cost no more.
        if (!text::StartsWithIgnoreCase(line, "CONTENT-")) continue;
        if (text::StartsWithIgnoreCase(line, "CONTENT-TYPE:")) {
            const std::string media_type = text::Trim(TextBefore(UpperValue(line), ";"));
            SetPrimaryType(text::TrimView(TextBefore(media_type, "/")));
            SubType = text::TrimView(TextAfter(media_type, "/"));
            if (SubType == PrimaryType && media_type.find('/') == std::string::npos) SubType.clear();
            switch (PrimaryKind) {
                case MediaKind::pkText:
                    SetCharsetName(text::ToUpper(HeaderParameter(line, "charset")));
                    FileName = HeaderParameter(line, "name");
                    break;
                case MediaKind::pkMultipart:
                    Boundary = HeaderParameter(line, "Boundary");
                    break;
                case MediaKind::pkBinary:
                    FileName = HeaderParameter(line, "name");
                    break;
                case MediaKind::pkMessage:
                    break;
            }
        }
        if (text::StartsWithIgnoreCase(line, "CONTENT-TRANSFER-ENCODING:"))
            SetTransferEncoding(UpperValue(line));
        if (text::StartsWithIgnoreCase(line, "CONTENT-DESCRIPTION:"))
            Description = text::Trim(TextAfter(line, ":"));
        if (text::StartsWithIgnoreCase(line, "CONTENT-DISPOSITION:")) {
            Disposition = text::Trim(TextBefore(UpperValue(line), ";"));
            disposition_file_name = HeaderParameter(line, "FileName");
        }
    }

    if (!disposition_file_name.empty()) FileName = disposition_file_name;
    // Bytes outside encoded words are taken in the charset assumed for undeclared text.
    if (!FileName.empty())
        FileName = ConvertCharsetText(FileName, CharsetFromName(DefaultCharsetName), DisplayCharset);
    FileName = DecodeEncodedWords(FileName, DisplayCharset);
    // A file name never carries a Windows folder or drive.
    const std::size_t separator = FileName.find_last_of("\\:");
    if (separator != std::string::npos) FileName.erase(0, separator + 1);
}

void TMimePart::ParseStructure() {
    std::size_t parts_left = kMaxMimeParts;
    ParseStructureAt(0, parts_left);
}

void TMimePart::ParseStructureAt(int depth, std::size_t& parts_left) {
    Reset();
    std::size_t index = 0;
    while (index < RawLines.size()) {
        std::string field = UnfoldHeader(RawLines, index);
        if (field.empty()) break;
        HeaderLines.push_back(std::move(field));
    }
    ParseContentHeaders();
    LineSpan rest = RawLines.subspan(index);

    const bool splits = depth < kMaxMimeNesting && parts_left > 0;
    const std::string delimiter = "--" + Boundary;
    std::size_t first_delimiter = rest.size();
    if (splits && PrimaryKind == MediaKind::pkMultipart && !Boundary.empty()) {
        first_delimiter = 0;
        while (first_delimiter < rest.size() && text::TrimRightView(rest[first_delimiter]) != delimiter)
            ++first_delimiter;
    }
    // A multipart without a boundary, or whose boundary never comes, is not split: its lines are
    // its body, so that its text still shows.
    if (splits && PrimaryKind == MediaKind::pkMultipart && first_delimiter < rest.size()) {
        const std::string closing = delimiter + "--";
        Preamble = rest.first(first_delimiter);
        rest = rest.subspan(first_delimiter + 1);

        bool closed = false;
        do {
            --parts_left;
            TMimePart& child = AddChild();
            std::size_t end = 0;
            while (end < rest.size() && !rest[end].starts_with(delimiter))
                ++end;
            child.RawLines = rest.first(end);
            if (end < rest.size()) {
                closed = rest[end] == closing;
                rest = rest.subspan(end + 1);
            } else {
                rest = {};
            }
            child.ParseStructureAt(depth + 1, parts_left);
        } while (!rest.empty() && !closed && parts_left > 0);
    } else if (splits && PrimaryKind == MediaKind::pkMessage) {
        // Only the blank lines before the encapsulated message go; the blank line that ends its
        // header must stay.
        --parts_left;
        std::size_t start = 0;
        while (start < rest.size() && text::TrimRightView(rest[start]).empty())
            ++start;
        TMimePart& child = AddChild();
        child.RawLines = rest.subspan(start);
        child.ParseStructureAt(depth + 1, parts_left);
        rest = {};
    }
    BodyLines = rest;
}

void TMimePart::DecodeBody() {
    DecodedBody.clear();
    switch (EncodingKind) {
        case TransferKind::ekQuotedPrintable:
            DecodedBody = DecodeQuotedPrintable(JoinLines(BodyLines));
            break;
        case TransferKind::ekBase64: {
            std::size_t size = 0;
            for (const auto line : BodyLines)
                size += line.size();
            DecodedBody.reserve(size / 4 * 3 + 3);
            text::Base64Decoder decoder;
            for (const auto line : BodyLines)
                decoder.Append(line, DecodedBody);
            decoder.Finish(DecodedBody);
            break;
        }
        case TransferKind::ekUU:
        case TransferKind::ekXX:
            for (const auto line : BodyLines)
                DecodedBody += EncodingKind == TransferKind::ekUU ? DecodeUULine(line) : DecodeXXLine(line);
            break;
        case TransferKind::ekSevenBit:
        case TransferKind::ekEightBit:
            DecodedBody = JoinLines(BodyLines);
            break;
    }
    BodyInDisplayCharset = false;
    if (!ConvertCharset || PrimaryKind != MediaKind::pkText) return;
    if (text::EqualsIgnoreCase(SubType, "HTML") && HtmlDeclaresCharset(DecodedBody)) return;
    BodyInDisplayCharset = true;
    if (ConversionKeepsText(DecodedBody, SourceCharset, DisplayCharset)) return;
    DecodedBody = ConvertCharsetText(DecodedBody, SourceCharset, DisplayCharset);
}

void TMimePart::Walk() {
    if (OnVisit) OnVisit(*this);
    for (const auto& child : Children) {
        child->OnVisit = OnVisit;
        child->Walk();
    }
}

}  // namespace mail
