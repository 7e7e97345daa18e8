// The system's code pages as charset converters: which charset names they serve, and text
// decoded to UTF-16 and encoded from it by MultiByteToWideChar and WideCharToMultiByte.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace platform::win32 {

struct CodePage {
    unsigned number = 0;
    // UTF-7 and the ISO-2022 forms carry a shift state from one byte to the next, so they are
    // converted whole, and the system reports no invalid input for them.
    bool stateful = false;
    // The ISO-2022 forms: their encoder takes no flags, so nothing keeps it from best-fit
    // mapping, and text is only ever read in them.
    bool decode_only = false;
};

// The code page of a charset name (any letter case), when the system has it.
std::optional<CodePage> CodePageOfCharset(std::string_view name);

// Input that does not decode is dropped, skip_unit bytes at a time.
std::wstring DecodeCodePage(const CodePage& page, std::string_view bytes, std::size_t skip_unit);

// A character the code page cannot hold is dropped, never replaced by a look-alike; nothing for a
// code page that is only read.
std::optional<std::string> EncodeCodePage(const CodePage& page, std::wstring_view text);

}  // namespace platform::win32
