// Transfer decoders.
#include "mail/transfer_codecs.h"

#include <array>
#include <cstdint>

#include "text/text.h"

namespace mail {
namespace {

constexpr int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

using LineAlphabet = std::array<std::uint8_t, 256>;

// Characters outside the alphabet, the padding blank among them, count 0.
constexpr LineAlphabet MakeAlphabet(std::string_view letters) {
    LineAlphabet values{};
    for (std::size_t i = 0; i < letters.size(); ++i)
        values[static_cast<unsigned char>(letters[i])] = static_cast<std::uint8_t>(i);
    return values;
}

constexpr LineAlphabet kUUAlphabet =
    MakeAlphabet("`!\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_");
constexpr LineAlphabet kXXAlphabet =
    MakeAlphabet("+-0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");

std::string DecodeEncodedLine(std::string_view line, const LineAlphabet& alphabet, bool skip_table_line) {
    const std::string_view trimmed = text::TrimView(line);
    if (trimmed.empty() || text::StartsWithIgnoreCase(trimmed, "BEGIN") ||
        text::StartsWithIgnoreCase(trimmed, "END") ||
        (skip_table_line && text::StartsWithIgnoreCase(trimmed, "TABLE"))) {
        return {};
    }
    const std::size_t count = alphabet[static_cast<unsigned char>(line[0])];
    const std::size_t remainder = count % 3;
    const std::size_t chars = 4 * (count / 3) + (remainder == 1 ? 2 : remainder == 2 ? 3 : 0);
    const std::string_view data = line.substr(1);
    auto value = [&](std::size_t i) -> std::uint32_t {
        return i < data.size() ? alphabet[static_cast<unsigned char>(data[i])] : alphabet[' '];
    };

    std::string out;
    out.reserve(count);
    for (std::size_t i = 0; i < chars; i += 4) {
        const std::uint32_t group =
            (value(i) << 18) | (value(i + 1) << 12) | (value(i + 2) << 6) | value(i + 3);
        const std::size_t bytes = chars - i >= 4 ? 3 : chars - i - 1;
        for (std::size_t b = 0; b < bytes; ++b)
            out.push_back(static_cast<char>((group >> (16 - 8 * b)) & 0xFF));
    }
    return out;
}

}  // namespace

std::string DecodeQuotedPrintable(std::string_view encoded) {
    std::string out;
    out.reserve(encoded.size());
    QuotedPrintableDecoder decoder;
    decoder.Append(encoded, out);
    decoder.Finish();
    return out;
}

namespace {

// What an "=" and the two bytes after it give; how many of the three it takes.
std::size_t DecodeEquals(char first, char second, std::string& out) {
    if ((first == '\r' && second == '\n') || (first == '\n' && second == '\r')) return 3;  // a soft break
    if (first == '\r' || first == '\n') return 2;
    if (HexValue(first) >= 0 && HexValue(second) >= 0) {
        out.push_back(static_cast<char>(HexValue(first) * 16 + HexValue(second)));
        return 3;
    }
    out.push_back('=');
    return 1;
}

}  // namespace

void QuotedPrintableDecoder::Append(std::string_view piece, std::string& out) {
    if (!held_.empty()) {
        while (held_.size() < 3 && !piece.empty()) {
            held_.push_back(piece.front());
            piece.remove_prefix(1);
        }
        if (held_.size() < 3) return;
        // What the "=" did not take is read again, and may hold an "=" of its own.
        const std::string again = held_.substr(DecodeEquals(held_[1], held_[2], out));
        held_.clear();
        Append(again, out);
        if (!held_.empty()) {
            Append(piece, out);
            return;
        }
    }
    const std::size_t n = piece.size();
    std::size_t i = 0;
    while (i < n) {
        // Copy the plain stretch up to the next "=" at once.
        const std::size_t equals = piece.find('=', i);
        if (equals == std::string_view::npos) {
            out.append(piece.substr(i));
            return;
        }
        out.append(piece.substr(i, equals - i));
        i = equals;
        // The bytes that say what the "=" is come with the next piece, or never.
        if (i + 2 >= n) {
            held_.assign(piece.substr(i));
            return;
        }
        i += DecodeEquals(piece[i + 1], piece[i + 2], out);
    }
}

std::string DecodeUULine(std::string_view line) {
    return DecodeEncodedLine(line, kUUAlphabet, true);
}

std::string DecodeXXLine(std::string_view line) {
    return DecodeEncodedLine(line, kXXAlphabet, false);
}

}  // namespace mail
