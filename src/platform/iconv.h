// The iconv library: converters opened by charset name. POSIX: the C library's iconv. Windows:
// "iconv.dll", loaded on first need and kept; it is optional.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class Iconv {
public:
    virtual ~Iconv() = default;
    // The text converted from from_code to to_code (the target name may carry "//TRANSLIT");
    // nothing when no converter opens for the two names. Where the converter cannot go on, one
    // character of skip_unit bytes is dropped (1 for text in a byte charset, 2 for UCS-2).
    virtual std::optional<std::string> Convert(std::string_view text, const std::string& to_code,
                                               const std::string& from_code,
                                               std::size_t skip_unit = 1) const = 0;
};

// The system's library, or nullptr when there is none.
const Iconv* SystemIconv();

// One call of an opened converter, as iconv makes it; in is null to return a stateful target to
// its initial shift state.
using ConverterCall =
    std::function<std::size_t(char** in, std::size_t* in_left, char** out, std::size_t* out_left)>;

// Runs a converter over the whole text without trusting it: the loop goes by what moved, not by
// the converter's error code; where nothing moves, skip_unit input bytes are dropped (so no
// "//IGNORE" is needed); and a call whose pointers and counters disagree or leave their buffers
// ends the conversion with what the calls before it produced.
std::string RunConverter(std::string_view text, std::size_t skip_unit, const ConverterCall& call);

}  // namespace platform
