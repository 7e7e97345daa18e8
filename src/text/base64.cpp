// Lenient Base64 decoding.
#include "text/base64.h"

#include <array>

namespace text {
namespace {

constexpr std::array<std::int8_t, 256> MakeDecodeTable() {
    std::array<std::int8_t, 256> table{};
    for (auto& entry : table)
        entry = -1;
    constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (std::size_t i = 0; i < kAlphabet.size(); ++i) {
        table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
    }
    return table;
}

constexpr auto kDecodeTable = MakeDecodeTable();

int ValueOf(char c) {
    return kDecodeTable[static_cast<unsigned char>(c)];
}

void PutGroup(std::uint32_t group, std::string& out) {
    const char bytes[3] = {static_cast<char>((group >> 16) & 0xFF), static_cast<char>((group >> 8) & 0xFF),
                           static_cast<char>(group & 0xFF)};
    out.append(bytes, 3);
}

}  // namespace

void Base64Decoder::Append(std::string_view piece, std::string& out) {
    const char* p = piece.data();
    const char* const end = p + piece.size();
    while (p < end) {
        // Whole groups of four alphabet characters, the common case, go at once.
        if (count_ == 0) {
            while (end - p >= 4) {
                const int a = ValueOf(p[0]);
                const int b = ValueOf(p[1]);
                const int c = ValueOf(p[2]);
                const int d = ValueOf(p[3]);
                if ((a | b | c | d) < 0) break;
                PutGroup((static_cast<std::uint32_t>(a) << 18) | (static_cast<std::uint32_t>(b) << 12) |
                             (static_cast<std::uint32_t>(c) << 6) | static_cast<std::uint32_t>(d),
                         out);
                p += 4;
            }
            if (p == end) break;
        }
        const int value = ValueOf(*p++);
        if (value < 0) continue;
        group_ = (group_ << 6) | static_cast<std::uint32_t>(value);
        if (++count_ == 4) {
            PutGroup(group_, out);
            group_ = 0;
            count_ = 0;
        }
    }
}

void Base64Decoder::Finish(std::string& out) {
    if (count_ == 3) {
        out.push_back(static_cast<char>((group_ >> 10) & 0xFF));
        out.push_back(static_cast<char>((group_ >> 2) & 0xFF));
    } else if (count_ == 2) {
        out.push_back(static_cast<char>((group_ >> 4) & 0xFF));
    }
    group_ = 0;
    count_ = 0;
}

std::string DecodeBase64(std::string_view encoded) {
    std::string out;
    out.reserve(encoded.size() / 4 * 3 + 2);
    Base64Decoder decoder;
    decoder.Append(encoded, out);
    decoder.Finish(out);
    return out;
}

}  // namespace text
