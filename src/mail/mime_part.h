// One node of a message's MIME tree: its header fields, its lines, its children, and its body
// decoded on demand into the charset the pages show (the system's, unless the pages have their own).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "mail/charsets.h"
#include "mail/mime_text.h"

namespace mail {

enum class MediaKind : std::uint8_t { pkText, pkMultipart, pkMessage, pkBinary };

enum class TransferKind : std::uint8_t { ekSevenBit, ekEightBit, ekQuotedPrintable, ekBase64, ekUU, ekXX };

// Deeper multipart and message parts are not split: their content stays as body text.
constexpr int kMaxMimeNesting = 100;
// A message is split into at most this many parts; lines after that stay with their container.
constexpr std::size_t kMaxMimeParts = 10000;

class TMimePart {
public:
    // The charset text bodies are converted to, and the one assumed where none is declared.
    explicit TMimePart(CharsetId display_charset) : TMimePart(display_charset, display_charset) {}
    TMimePart(CharsetId display_charset, CharsetId assumed_charset);
    TMimePart(const TMimePart&) = delete;
    TMimePart& operator=(const TMimePart&) = delete;

    std::string PrimaryType;  // upper-cased from the header; "text" without a Content-Type line
    MediaKind PrimaryKind = MediaKind::pkText;
    std::string SubType;           // upper-cased from the header; "plain" without a Content-Type line
    std::string TransferEncoding;  // upper-cased; "8BIT" when absent
    TransferKind EncodingKind = TransferKind::ekSevenBit;
    std::string DefaultCharsetName;  // assumed when none is declared; children inherit it
    std::string CharsetName;         // upper-cased
    CharsetId SourceCharset = CharsetId::kIso8859_1;
    CharsetId DisplayCharset;
    std::string Description;
    std::string Disposition;  // its first token, upper-cased: "ATTACHMENT", "INLINE"
    std::string Boundary;     // case kept
    std::string FileName;     // encoded words decoded, last path component only
    // The line lists view the lines of the message, which outlive the part.
    LineSpan RawLines;                     // header and body as handed down by the parent
    std::vector<std::string> HeaderLines;  // one unfolded line per field
    LineSpan BodyLines;                    // still transfer-encoded; a multipart's epilogue
    LineSpan Preamble;
    std::string DecodedBody;  // empty until DecodeBody
    std::vector<std::unique_ptr<TMimePart>> Children;
    std::function<void(TMimePart&)> OnVisit;
    bool ConvertCharset = true;         // convert text bodies to DisplayCharset
    bool BodyInDisplayCharset = false;  // DecodeBody converted the text into DisplayCharset

    // Empties what parsing fills; RawLines, DefaultCharsetName and OnVisit are kept.
    void Reset();
    // Everything but the children, the decoded body and the visitor.
    void CopyFrom(const TMimePart& other);

    void SetPrimaryType(std::string_view type);
    void SetTransferEncoding(std::string_view encoding);
    // An empty name changes nothing.
    void SetCharsetName(std::string_view name);

    TMimePart& AddChild();
    std::size_t ChildCount() const { return Children.size(); }
    TMimePart* ChildAt(std::size_t index) const;
    void FreeChildren() { Children.clear(); }

    // Reads the content fields from HeaderLines.
    void ParseContentHeaders();
    // Splits RawLines into header, body and children, recursively.
    void ParseStructure();
    // Undoes the transfer encoding of BodyLines into DecodedBody and converts a text body.
    void DecodeBody();
    // Calls OnVisit for this part and then, in file order, for every part below it.
    void Walk();

private:
    void ParseStructureAt(int depth, std::size_t& parts_left);
};

}  // namespace mail
