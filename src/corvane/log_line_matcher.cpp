// A literal search needs no backtracking, so no text can make it cost more than a pass over the
// log; lines are only cut out around a hit, the rest of a piece is passed over by one search.
#include "corvane/log_line_matcher.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace corvane {
namespace {

char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::size_t FindFrom(std::string_view s, char c, std::size_t from) {
    if (from >= s.size()) return std::string_view::npos;
    const void* found = std::memchr(s.data() + from, c, s.size() - from);
    return found ? static_cast<std::size_t>(static_cast<const char*>(found) - s.data())
                 : std::string_view::npos;
}

}  // namespace

LogLineMatcher::LogLineMatcher(std::string_view text, std::size_t keep_bytes, Sink sink)
    : keep_bytes_(keep_bytes), sink_(std::move(sink)) {
    needle_.reserve(text.size());
    for (const char c : text)
        needle_.push_back(LowerAscii(c));
}

void LogLineMatcher::Feed(std::string_view piece) {
    lowered_.resize(piece.size());
    std::transform(piece.begin(), piece.end(), lowered_.begin(), LowerAscii);
    const std::string_view lowered(lowered_);

    std::size_t pos = 0;
    if (open_) {
        const std::size_t end = FindFrom(piece, '\n', 0);
        const std::size_t length = end == std::string_view::npos ? piece.size() : end;
        ContinueLine(piece.substr(0, length), lowered.substr(0, length));
        if (end == std::string_view::npos) return;
        EndLine();
        pos = end + 1;
    }
    // From here on pos is at the start of a line that lies in this piece.
    while (pos < piece.size()) {
        const std::size_t hit = lowered.find(needle_, pos);
        if (hit == std::string_view::npos) {
            const std::size_t last_break = piece.rfind('\n');
            const std::size_t start =
                last_break == std::string_view::npos || last_break < pos ? pos : last_break + 1;
            if (start < piece.size()) StartLine(piece.substr(start), lowered.substr(start), false);
            return;
        }
        const std::size_t before = hit == 0 ? std::string_view::npos : piece.rfind('\n', hit - 1);
        const std::size_t start = before == std::string_view::npos || before < pos ? pos : before + 1;
        const std::size_t end = FindFrom(piece, '\n', hit + needle_.size());
        if (end == std::string_view::npos) {
            StartLine(piece.substr(start), lowered.substr(start), true);
            return;
        }
        StartLine(piece.substr(start, end - start), {}, true);
        EndLine();
        pos = end + 1;
    }
}

void LogLineMatcher::Finish() {
    if (open_) EndLine();
}

void LogLineMatcher::StartLine(std::string_view segment, std::string_view lowered, bool matched) {
    open_ = true;
    matched_ = matched;
    dropped_ = false;
    kept_.clear();
    window_.clear();
    Keep(segment);
    if (!matched_) {
        const std::size_t tail = std::min(lowered.size(), needle_.size() - 1);
        window_.assign(lowered.substr(lowered.size() - tail));
    }
}

void LogLineMatcher::ContinueLine(std::string_view segment, std::string_view lowered) {
    Keep(segment);
    if (matched_) return;
    // The window and the segment's first needle-length - 1 bytes hold every match that starts
    // before this piece; one wholly inside the segment is found by searching the segment itself.
    const std::size_t head = std::min(lowered.size(), needle_.size() - 1);
    std::string joined = window_;
    joined.append(lowered.substr(0, head));
    if (joined.find(needle_) != std::string::npos || lowered.find(needle_) != std::string_view::npos) {
        matched_ = true;
        window_.clear();
        return;
    }
    const std::size_t keep = needle_.size() - 1;
    if (lowered.size() >= keep) {
        window_.assign(lowered.substr(lowered.size() - keep));
    } else {
        window_ = joined.substr(joined.size() - std::min(joined.size(), keep));
    }
}

void LogLineMatcher::Keep(std::string_view segment) {
    // One byte more than is handed on, so that a line of exactly keep_bytes and its CR is not cut.
    const std::size_t limit = keep_bytes_ + 1;
    const std::size_t room = limit - std::min(limit, kept_.size());
    if (segment.size() > room) dropped_ = true;
    kept_.append(segment.substr(0, room));
}

void LogLineMatcher::EndLine() {
    open_ = false;
    if (!matched_) return;
    std::string_view line(kept_);
    // A CR LF line's CR; when bytes were dropped, what is kept does not reach the line's end.
    if (!dropped_ && line.ends_with('\r')) line.remove_suffix(1);
    const bool cut = dropped_ || line.size() > keep_bytes_;
    sink_(line.substr(0, keep_bytes_), cut);
}

}  // namespace corvane
