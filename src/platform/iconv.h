// The system's charset converters, opened by charset name as iconv opens them. POSIX: the C
// library's iconv. Windows: "iconv.dll" where it is installed (loaded on first need and kept),
// otherwise the system's own code pages.
#pragma once

#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// The system's converter, or nullptr when there is none.
const Iconv* SystemIconv();

// Opened converters between two charset names, kept for the next conversion between the same two:
// opening one costs more than most conversions of a header's words (the C library loads and
// unloads a module each time), and every message of a page asks for the same few. A converter is
// used by one conversion at a time, so it is taken out while it works and put back after.
class IdleConverters {
public:
    using Converter = void*;

    explicit IdleConverters(std::size_t most_kept) : most_kept_(most_kept) {}

    // An idle converter from from_code to to_code, or nothing when none is kept.
    std::optional<Converter> Take(std::string_view to_code, std::string_view from_code);
    // Keeps a converter back in its initial state; false when as many are kept as may be, and then
    // the caller closes it.
    bool Keep(std::string_view to_code, std::string_view from_code, Converter converter);

private:
    struct Idle {
        std::string to_code;
        std::string from_code;
        Converter converter;
    };
    std::mutex mutex_;
    std::vector<Idle> idle_;
    std::size_t most_kept_;
};

// One call of an opened converter, as iconv makes it; in is null to return a stateful target to
// its initial shift state.
using ConverterCall =
    std::function<std::size_t(char** in, std::size_t* in_left, char** out, std::size_t* out_left)>;

// Runs a converter over the whole text without trusting it: the loop goes by what moved, not by
// the converter's error code; where nothing moves, skip_unit input bytes are dropped (so no
// "//IGNORE" is needed); and a call whose pointers and counters disagree or leave their buffers
// ends the conversion with what the calls before it produced.
std::string RunConverter(std::string_view text, std::size_t skip_unit, const ConverterCall& call);

// One attempt of a converter that takes a piece of text whole or not at all, as the Windows code
// page functions do: it appends the piece's conversion to its own output and says true, or
// appends nothing and says false.
template <typename Unit>
using PieceConverter = std::function<bool(std::basic_string_view<Unit> piece)>;

// Runs such a converter over the whole text without letting bad input cost more than good: pieces
// grow while they convert and halve towards the fault where they do not; a piece whose end cut a
// character converts once its last units (fewer than longest_character) are left to the next;
// and where no piece of up to longest_character units converts, skip_unit units are dropped.
template <typename Unit>
void ConvertByPieces(std::basic_string_view<Unit> text, std::size_t longest_character, std::size_t skip_unit,
                     const PieceConverter<Unit>& convert);

}  // namespace platform
