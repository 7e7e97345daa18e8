// Finds the lines of a log that hold a literal text, ASCII letters matched without regard to case,
// from the log's bytes handed over in pieces of any size.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace corvane {

class LogLineMatcher {
public:
    // line is without its CR LF or LF; cut says that it was longer than the matcher keeps.
    using Sink = std::function<void(std::string_view line, bool cut)>;

    // Keeps at most keep_bytes of a line (a matching line longer than that is handed on cut), so
    // memory stays bounded whatever the length of the log's lines. text must not be empty and
    // must hold no CR or LF.
    LogLineMatcher(std::string_view text, std::size_t keep_bytes, Sink sink);

    void Feed(std::string_view piece);
    // Ends the last line when the log does not end in a line break.
    void Finish();

private:
    void ContinueLine(std::string_view segment, std::string_view lowered);
    void StartLine(std::string_view segment, std::string_view lowered, bool matched);
    void EndLine();
    void Keep(std::string_view segment);

    std::string needle_;  // lower case
    std::size_t keep_bytes_;
    Sink sink_;

    std::string lowered_;  // the piece in lower case, reused from piece to piece
    // The line that the previous piece left open.
    bool open_ = false;
    bool matched_ = false;
    bool dropped_ = false;  // of the open line, beyond what is kept
    std::string kept_;
    std::string window_;  // its last needle-length - 1 bytes in lower case, for a match across pieces
};

}  // namespace corvane
