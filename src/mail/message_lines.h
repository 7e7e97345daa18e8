// A message file read line by line in bounded pieces, its lines cut as the loaded message cuts
// them: at CR LF, a lone CR or a lone LF, with text after the last line end a line of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/files.h"

namespace mail {

class MessageLines {
public:
    static constexpr std::size_t kPieceSize = 16384;

    MessageLines(std::unique_ptr<platform::FileReader> file, std::size_t piece_size = kPieceSize);

    // Whether no line is left.
    bool AtEnd();
    // Up to length bytes of the current line's start; fewer when the line is shorter.
    std::string_view Start(std::size_t length);
    // Whether the current line has at most length bytes.
    bool FitsIn(std::size_t length);
    // The next bytes of the current line, consumed; line_ended tells that the line end is passed
    // too (the bytes may then be empty). The view lasts until the next call.
    std::string_view TakePiece(bool& line_ended);
    // Whole lines from the current one on, each with its CR LF, as they stand in the buffer: up to
    // a line that does not end in CR LF, or after the current one starts with stop (when stop is
    // not 0); empty when the current line is not such a line. The view lasts until the next call.
    std::string_view TakeCrLfLines(char stop);
    // Moves past the current line, handing its bytes to consume in pieces.
    void Skip(const std::function<void(std::string_view)>& consume = {});
    // Where the current line starts in the file.
    std::uint64_t Offset();
    std::uint64_t FileSize() const { return file_->Size(); }

private:
    // Reads the next piece of the file after what the current line still needs.
    void Fill();
    // Passes the LF of a CR LF whose CR ended the last line.
    void PassLfOfCrLf();
    // Makes the buffer hold length + 1 bytes of the current line, or its end, or the file's end.
    void Hold(std::size_t length);
    // The length of the current line's bytes in the buffer, up to its end or the buffer's.
    std::size_t HeldLineLength();
    void MoveTo(std::size_t at);

    std::unique_ptr<platform::FileReader> file_;
    std::size_t piece_size_;
    std::string buffer_;
    std::size_t at_ = 0;              // the current line's next byte in buffer_
    std::uint64_t buffer_start_ = 0;  // the file offset of buffer_[0]
    bool file_ended_ = false;
    bool after_cr_ = false;  // a CR ended the last line: an LF right after it belongs to it
    // HeldLineLength as last found, until the buffer or the position changes; every test of a
    // line asks for it again.
    std::size_t held_length_ = 0;
    bool held_length_known_ = false;
};

// Opens a message file to be read in pieces, shared as the loader shares it; throws
// text::FileOpenError when it cannot be opened, and gives nothing when it is not there.
std::unique_ptr<platform::FileReader> OpenMessageFile(const platform::Files& files, std::string_view path);

}  // namespace mail
