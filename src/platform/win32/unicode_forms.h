// The Unicode forms of one fixed byte order, which no code page serves: UCS-2 and UTF-16, UCS-4
// and UTF-32, each big and little endian, to and from the system's UTF-16.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform::win32 {

enum class UnicodeForm { kUcs2Be, kUcs2Le, kUtf16Be, kUtf16Le, kUcs4Be, kUcs4Le };

// The form of a charset name (any letter case).
std::optional<UnicodeForm> UnicodeFormOfCharset(std::string_view name);

// What is no character (a lone surrogate, either half of a pair in UCS-2, a value beyond
// U+10FFFF, a unit cut short at the end) is dropped.
std::wstring DecodeUnicodeForm(UnicodeForm form, std::string_view bytes);

// A lone surrogate is dropped, and so is a character beyond the first plane in UCS-2.
std::string EncodeUnicodeForm(UnicodeForm form, std::wstring_view text);

}  // namespace platform::win32
