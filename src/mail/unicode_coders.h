// The Unicode encoding forms, decoded to and encoded from UCS-2 by code.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace mail {

enum class UnicodeCoding : std::uint8_t {
    kNone,  // no Unicode form: a byte charset
    kUtf8,
    kUtf7,   // RFC 2152
    kMutf7,  // RFC 3501: "&" shifts, "," stands for "/", and "&-" is "&"
    kUnits,  // fixed code units: UCS-2, UCS-4, UTF-16 and UTF-32 as UCS-2 reads them
};

enum class ByteOrder : std::uint8_t { kBig, kLittle };

struct UnicodeForm {
    UnicodeCoding coding = UnicodeCoding::kNone;
    std::uint8_t unit = 1;  // bytes of one code unit
    ByteOrder order = ByteOrder::kBig;
    // A leading byte order mark is honoured when decoding, and one is written when encoding.
    bool byte_order_mark = false;

    static const UnicodeForm kUtf8;
    static const UnicodeForm kUcs2Be;
};

inline constexpr UnicodeForm UnicodeForm::kUtf8{UnicodeCoding::kUtf8, 1, ByteOrder::kBig, false};
inline constexpr UnicodeForm UnicodeForm::kUcs2Be{UnicodeCoding::kUnits, 2, ByteOrder::kBig, false};

// Undecodable input is dropped, and so are characters beyond the Basic Multilingual Plane, which
// UCS-2 cannot hold. Nothing comes of a form that is none.
std::u16string DecodeUnicode(std::string_view bytes, UnicodeForm form);

// Surrogate code units, which no UCS-2 text holds, are dropped.
std::string EncodeUnicode(std::u16string_view text, UnicodeForm form);

}  // namespace mail
