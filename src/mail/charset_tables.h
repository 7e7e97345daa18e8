// The byte tables of the 8-bit charsets that the built-in conversion knows: bytes to Unicode and back.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>

#include "mail/charsets.h"

namespace mail {

inline constexpr char16_t kReplacementCharacter = 0xFFFD;

struct ByteTable {
    struct Entry {
        char16_t code_point;
        unsigned char byte;
    };

    // Of bytes 128 to 255; U+FFFD where the code page leaves the byte undefined.
    std::array<char16_t, 128> code_points{};
    // The defined bytes sorted by code point (the lower byte first when two share one), so that
    // the way back is a binary search.
    std::array<Entry, 128> by_code_point{};
    std::size_t defined = 0;

    constexpr char16_t ToUnicode(unsigned char byte) const {
        return byte < 0x80 ? char16_t{byte} : code_points[byte - 0x80];
    }

    // Nothing when the charset cannot hold the character.
    constexpr std::optional<unsigned char> FromUnicode(char16_t code_point) const {
        if (code_point < 0x80) return static_cast<unsigned char>(code_point);
        const auto end = by_code_point.begin() + static_cast<std::ptrdiff_t>(defined);
        const auto it =
            std::lower_bound(by_code_point.begin(), end, code_point,
                             [](const Entry& entry, char16_t wanted) { return entry.code_point < wanted; });
        if (it == end || it->code_point != code_point) return std::nullopt;
        return it->byte;
    }
};

constexpr ByteTable MakeByteTable(const std::array<char16_t, 128>& code_points) {
    ByteTable table;
    table.code_points = code_points;
    for (std::size_t i = 0; i < code_points.size(); ++i) {
        if (code_points[i] != kReplacementCharacter)
            table.by_code_point[table.defined++] = {code_points[i], static_cast<unsigned char>(0x80 + i)};
    }
    std::sort(table.by_code_point.begin(),
              table.by_code_point.begin() + static_cast<std::ptrdiff_t>(table.defined),
              [](const ByteTable::Entry& a, const ByteTable::Entry& b) {
                  return a.code_point != b.code_point ? a.code_point < b.code_point : a.byte < b.byte;
              });
    return table;
}

inline constexpr ByteTable kIso8859_1Table = [] {
    std::array<char16_t, 128> identity{};
    for (std::size_t i = 0; i < identity.size(); ++i)
        identity[i] = static_cast<char16_t>(0x80 + i);
    return MakeByteTable(identity);
}();

// The charset's own table, or nullptr when it has none.
const ByteTable* OwnByteTable(CharsetId id);

// The table the built-in conversion uses: every 8-bit charset without one of its own is taken as
// ISO-8859-1.
inline const ByteTable& ByteTableFor(CharsetId id) {
    const ByteTable* own = OwnByteTable(id);
    return own != nullptr ? *own : kIso8859_1Table;
}

}  // namespace mail
