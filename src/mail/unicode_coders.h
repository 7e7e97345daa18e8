// The Unicode encoding forms, decoded to and encoded from UCS-2 by code.
#pragma once

#include <string>
#include <string_view>

namespace mail {

enum class UnicodeForm {
    kUtf8,
    kUtf7,   // RFC 2152
    kMutf7,  // RFC 3501: "&" shifts, "," stands for "/", and "&-" is "&"
    kUcs2Be,
    kUcs2Le,
    kUcs4Be,
    kUtf16,  // a byte order mark is honoured when decoding and written when encoding; else big endian
    kUtf16Le,
    kUtf32,  // as UTF-16
};

// Undecodable input is dropped, and so are characters beyond the Basic Multilingual Plane, which
// UCS-2 cannot hold.
std::u16string DecodeUnicode(std::string_view bytes, UnicodeForm form);

// Surrogate code units, which no UCS-2 text holds, are dropped.
std::string EncodeUnicode(std::u16string_view text, UnicodeForm form);

}  // namespace mail
