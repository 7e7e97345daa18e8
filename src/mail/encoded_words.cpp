// Encoded words.
#include "mail/encoded_words.h"

#include <algorithm>

#include "mail/charset_conversion.h"
#include "mail/transfer_codecs.h"
#include "text/text.h"

namespace mail {
namespace {

constexpr std::string_view kWordStart = "=?";
constexpr std::string_view kWordEnd = "?=";

// The bytes of one word's inner text "charset?E?encoded", converted; nothing when the word is not
// charset, "?", one letter B or Q, "?".
bool DecodeWord(std::string_view inner, CharsetId target, std::string& out) {
    const std::size_t first = inner.find('?');
    if (first == std::string_view::npos || first + 2 >= inner.size() || inner[first + 2] != '?') return false;
    const char letter = text::ToUpperAscii(inner[first + 1]);
    if (letter != 'B' && letter != 'Q') return false;
    std::string_view charset = inner.substr(0, first);
    charset = charset.substr(0, charset.find('*'));  // a language suffix
    const std::string_view encoded = inner.substr(first + 3);

    std::string bytes;
    if (letter == 'B') {
        bytes = DecodeBase64(encoded);
    } else {
        std::string spaced(encoded);
        std::replace(spaced.begin(), spaced.end(), '_', ' ');
        bytes = DecodeQuotedPrintable(spaced);
    }
    out += ConvertCharsetText(bytes, CharsetFromName(charset), target);
    return true;
}

}  // namespace

std::string DecodeEncodedWords(std::string_view header_text, CharsetId target) {
    std::string result;
    std::size_t pos = 0;
    while (pos < header_text.size()) {
        const std::size_t start = header_text.find(kWordStart, pos);
        if (start == std::string_view::npos) break;
        // The end's question mark comes after the charset and the encoding letter.
        std::size_t end = std::string_view::npos;
        const std::size_t first = header_text.find('?', start + kWordStart.size());
        const std::size_t second = first == std::string_view::npos ? first : header_text.find('?', first + 1);
        if (second != std::string_view::npos) end = header_text.find(kWordEnd, second + 1);
        if (end == std::string_view::npos) break;

        const std::string_view before = header_text.substr(pos, start - pos);
        if (!text::TrimView(before).empty()) result += before;
        const std::size_t inner_start = start + kWordStart.size();
        if (!DecodeWord(header_text.substr(inner_start, end - inner_start), target, result))
            result += header_text.substr(start, end + kWordEnd.size() - start);
        pos = end + kWordEnd.size();
    }
    if (pos < header_text.size()) result += header_text.substr(pos);
    return result;
}

bool HasMimeDelimiters(std::string_view text) {
    constexpr std::string_view kDelimiters = "\"(),/:;<=>?@[]\\";
    return std::any_of(text.begin(), text.end(), [&](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 32 || byte >= 127 || kDelimiters.find(c) != std::string_view::npos;
    });
}

}  // namespace mail
