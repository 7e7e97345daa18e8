// The transfer decoders and encoded words. The first byte chooses how the rest is cut into pieces
// and the charset encoded words are decoded into; what a decoder gives for text in pieces or line
// by line must be what it gives for the whole text.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "mail/encoded_words.h"
#include "mail/mime_message.h"
#include "mail/transfer_codecs.h"

namespace {

constexpr auto kCharsetCount = static_cast<unsigned>(mail::CharsetId::kMutf7) + 1;

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "transfer_decoders_fuzzer: %s\n", what);
    abort();
}

// Pieces of 0 to 15 bytes, empty ones among them, in an order the seed chooses.
class Cuts {
public:
    explicit Cuts(std::uint8_t seed) : state_(seed * 2654435761u + 1) {}
    std::size_t Next() {
        state_ = state_ * 1103515245u + 12345u;
        return (state_ >> 16) % 16;
    }

private:
    std::uint32_t state_;
};

void CheckBase64(std::string_view text, std::uint8_t seed) {
    const std::string whole = mail::DecodeBase64(text);

    std::string pieces;
    text::Base64Decoder decoder;
    Cuts cuts(seed);
    for (std::string_view rest = text; !rest.empty();) {
        const std::size_t length = std::min(cuts.Next(), rest.size());
        decoder.Append(rest.substr(0, length), pieces);
        rest.remove_prefix(length);
    }
    decoder.Finish(pieces);
    if (pieces != whole) Fail("Base64 in pieces differs from Base64 whole");

    // A body as the parser reads it: the lines of the message, decoded one by one.
    mail::MailLocale locale;
    mail::TMimeMess message(locale);
    message.SetSource(std::string(text));
    mail::TMimePart part(mail::CharsetId::kWindows1252);
    part.SetPrimaryType("APPLICATION");
    part.SetTransferEncoding("BASE64");
    part.BodyLines = message.SourceLines;
    part.DecodeBody();
    if (part.DecodedBody != whole) Fail("a Base64 body line by line differs from Base64 whole");
}

// Escapes and soft line breaks never reach past the CR LF that ends a line.
void CheckQuotedPrintable(std::string_view text) {
    std::string lines;
    for (std::string_view rest = text; !rest.empty();) {
        const auto end = rest.find("\r\n");
        const std::size_t length = end == std::string_view::npos ? rest.size() : end + 2;
        lines += mail::DecodeQuotedPrintable(rest.substr(0, length));
        rest.remove_prefix(length);
    }
    if (lines != mail::DecodeQuotedPrintable(text)) Fail("quoted-printable line by line differs from whole");
}

// A short line is read as if padded with blanks, so blanks after it change nothing.
void CheckEncodedLines(std::string_view text) {
    const std::string padding(100, ' ');
    for (std::string_view rest = text; !rest.empty();) {
        const auto end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        const std::string padded = std::string(line) + padding;
        if (mail::DecodeUULine(line) != mail::DecodeUULine(padded)) Fail("a uuencoded line padded differs");
        if (mail::DecodeXXLine(line) != mail::DecodeXXLine(padded)) Fail("an xxencoded line padded differs");
    }
}

void CheckEncodedWords(std::string_view text, std::uint8_t seed) {
    const auto target = static_cast<mail::CharsetId>(seed % kCharsetCount);
    const std::string decoded = mail::DecodeEncodedWords(text, target);
    if (text.find("=?") == std::string_view::npos && decoded != text)
        Fail("text without encoded words changed");
    mail::HasMimeDelimiters(text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    CheckBase64(text, data[0]);
    CheckQuotedPrintable(text);
    CheckEncodedLines(text);
    CheckEncodedWords(text, data[0]);
    return 0;
}
