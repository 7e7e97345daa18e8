// The iconv library: converters opened by charset name. POSIX: the C library's iconv. Windows:
// "iconv.dll", loaded on first need and kept; it is optional.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

class Iconv {
public:
    virtual ~Iconv() = default;
    // The text converted from from_code to to_code (names may carry "//IGNORE" and "//TRANSLIT");
    // nothing when no converter opens for the two names.
    virtual std::optional<std::string> Convert(std::string_view text, const std::string& to_code,
                                               const std::string& from_code) const = 0;
};

// The system's library, or nullptr when there is none.
const Iconv* SystemIconv();

}  // namespace platform
