// The conversion loops that the converters of both backends share.
#include "platform/iconv.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace platform {
namespace {

// More than any one character takes in any charset, transliterated or not.
constexpr std::size_t kLargestCharacter = 32;

// Pieces start small, so that text with a fault near its start is not first tried whole, and
// stay small enough for the system's int counts.
constexpr std::size_t kFirstPiece = 256;
constexpr std::size_t kLargestPiece = std::size_t{1} << 16;

std::uintptr_t AddressOf(const char* p) {
    return reinterpret_cast<std::uintptr_t>(p);
}

// Whether a pointer that started at start with room bytes after it moved forward inside them,
// and the count left agrees with where it stands.
bool MovedWithin(const char* start, std::size_t room, const char* now, std::size_t left) {
    if (AddressOf(now) < AddressOf(start)) return false;
    const std::uintptr_t moved = AddressOf(now) - AddressOf(start);
    return moved <= room && left == room - moved;
}

}  // namespace

std::optional<IdleConverters::Converter> IdleConverters::Take(std::string_view to_code,
                                                              std::string_view from_code) {
    const std::lock_guard lock(mutex_);
    // The latest kept first: it is the one most likely still in the cache.
    for (auto idle = idle_.rbegin(); idle != idle_.rend(); ++idle) {
        if (idle->to_code != to_code || idle->from_code != from_code) continue;
        const Converter converter = idle->converter;
        idle_.erase(std::next(idle).base());
        return converter;
    }
    return std::nullopt;
}

bool IdleConverters::Keep(std::string_view to_code, std::string_view from_code, Converter converter) {
    const std::lock_guard lock(mutex_);
    if (idle_.size() >= most_kept_) return false;
    idle_.push_back({std::string(to_code), std::string(from_code), converter});
    return true;
}

std::string RunConverter(std::string_view text, std::size_t skip_unit, const ConverterCall& call) {
    std::string out(text.size() * 2 + 2 * kLargestCharacter, '\0');
    std::size_t written = 0;  // output of the calls that were trusted
    std::size_t read = 0;     // input they consumed
    skip_unit = std::max<std::size_t>(skip_unit, 1);

    // One call from where the last left off; false when it cannot be trusted, and then nothing of
    // it is kept. moved_in tells how much input it took.
    const auto convert = [&](bool flush, std::size_t& moved_in, bool& succeeded) {
        // iconv takes char** for its input but only reads through it.
        char* const in_start = const_cast<char*>(text.data()) + read;
        const std::size_t in_room = text.size() - read;
        char* in = in_start;
        std::size_t in_left = in_room;
        char* const out_start = out.data() + written;
        const std::size_t out_room = out.size() - written;
        char* next = out_start;
        std::size_t out_left = out_room;
        const std::size_t result =
            flush ? call(nullptr, nullptr, &next, &out_left) : call(&in, &in_left, &next, &out_left);
        if (!MovedWithin(out_start, out_room, next, out_left)) return false;
        if (!flush && !MovedWithin(in_start, in_room, in, in_left)) return false;
        moved_in = flush ? 0 : in_room - in_left;
        succeeded = result != static_cast<std::size_t>(-1);
        written += out_room - out_left;
        read += moved_in;
        return true;
    };
    const auto room_left = [&] { return out.size() - written; };

    while (read < text.size()) {
        std::size_t moved_in = 0;
        bool succeeded = false;
        if (!convert(false, moved_in, succeeded)) {
            out.resize(written);
            return out;
        }
        if (moved_in > 0) continue;
        if (room_left() < kLargestCharacter) {
            out.resize(out.size() * 2);
        } else {
            // Input it cannot convert, or a character cut short at the end of the text.
            read += std::min(skip_unit, text.size() - read);
        }
    }
    // A stateful target returns to its initial shift state.
    for (;;) {
        std::size_t moved_in = 0;
        bool succeeded = false;
        if (!convert(true, moved_in, succeeded) || succeeded || room_left() >= kLargestCharacter) break;
        out.resize(out.size() * 2);
    }
    out.resize(written);
    return out;
}

template <typename Unit>
void ConvertByPieces(std::basic_string_view<Unit> text, std::size_t longest_character, std::size_t skip_unit,
                     const PieceConverter<Unit>& convert) {
    const std::size_t longest = std::clamp<std::size_t>(longest_character, 1, kFirstPiece);
    const std::size_t skip = std::max<std::size_t>(skip_unit, 1);
    std::size_t piece = kFirstPiece;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t length = std::min(piece, text.size() - at);
        std::size_t taken = 0;
        for (std::size_t cut = 0; cut < longest && cut < length && taken == 0; ++cut) {
            if (convert(text.substr(at, length - cut))) taken = length - cut;
        }
        if (taken > 0) {
            at += taken;
            piece = std::min(piece * 2, kLargestPiece);
        } else if (length > longest) {
            piece = std::max(length / 2, longest);
        } else {
            // No character of any length starts here.
            at += std::min(skip, text.size() - at);
        }
    }
}

template void ConvertByPieces<char>(std::string_view, std::size_t, std::size_t, const PieceConverter<char>&);
template void ConvertByPieces<wchar_t>(std::wstring_view, std::size_t, std::size_t,
                                       const PieceConverter<wchar_t>&);

}  // namespace platform
