// Undoes a body's transfer encoding piece by piece: the body comes as its lines, each ended by
// CR LF, cut into pieces anywhere; the bytes are those the whole body's decoding gives.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "mail/mime_part.h"
#include "mail/transfer_codecs.h"
#include "text/base64.h"

namespace mail {

class TransferDecoder {
public:
    explicit TransferDecoder(TransferKind kind) : kind_(kind) {}

    void Append(std::string_view piece, std::string& out);
    // Writes what the end of the body gives.
    void Finish(std::string& out);

    // How many bytes the piece, and then the end of the body, decode to: the same as Append and
    // Finish would write, counted without decoding where the encoding allows it.
    std::size_t Count(std::string_view piece);
    std::size_t FinishCount();

private:
    void AppendEncodedLines(std::string_view piece, std::string& out);
    void EndEncodedLine(std::string& out);

    TransferKind kind_;
    text::Base64Decoder base64_;
    QuotedPrintableDecoder quoted_printable_;
    // UU and XX: the start of the current line, as far as a line's decoding reads; its length.
    std::string line_start_;
    std::size_t line_length_ = 0;
    bool after_cr_ = false;             // an LF right after this CR belongs to the same line end
    std::size_t base64_left_over_ = 0;  // Base64 characters counted beyond whole groups of four
    std::string scratch_;               // what the encodings that are counted by decoding give
};

}  // namespace mail
