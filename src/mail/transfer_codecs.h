// Decoders of the mail transfer encodings: Base64 and quoted-printable for whole bodies or in
// pieces, UU and XX line by line. Malformed input is decoded as far as it goes; nothing is reported.
#pragma once

#include <string>
#include <string_view>

#include "text/base64.h"

namespace mail {

using text::DecodeBase64;

// "=" with two hex digits is that byte; "=" before CR, LF, CR LF or LF CR is a soft line break and
// vanishes; any other "=" stays as it is. An "=" in the last two positions ends the output.
std::string DecodeQuotedPrintable(std::string_view encoded);

// The same over text that comes in pieces cut anywhere.
class QuotedPrintableDecoder {
public:
    void Append(std::string_view piece, std::string& out);
    // The end of the text: an "=" held for the two bytes after it, which never came, ends the output.
    void Finish() { held_.clear(); }

private:
    std::string held_;  // an "=" and the bytes after it so far, until the two that say what it is
};

// One line of uuencode or xxencode. Empty lines and the begin and end lines (for UU also a table
// line) give nothing; a short line is read as if padded with blanks.
std::string DecodeUULine(std::string_view line);
std::string DecodeXXLine(std::string_view line);

}  // namespace mail
