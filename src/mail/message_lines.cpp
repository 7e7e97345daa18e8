// The message file as lines.
#include "mail/message_lines.h"

#include <algorithm>
#include <cstring>

#include "text/named_error.h"

namespace mail {

MessageLines::MessageLines(std::unique_ptr<platform::FileReader> file, std::size_t piece_size)
    : file_(std::move(file)), piece_size_(std::max<std::size_t>(piece_size, 1)) {}

void MessageLines::Fill() {
    if (file_ended_) return;
    held_length_known_ = false;
    if (at_ > 0) {
        buffer_.erase(0, at_);
        buffer_start_ += at_;
        at_ = 0;
    }
    const std::size_t held = buffer_.size();
    buffer_.resize(held + piece_size_);
    // A file that cannot be read on ends here, as at its end.
    const std::size_t got = file_->Read(buffer_.data() + held, piece_size_).ValueOr(0);
    buffer_.resize(held + got);
    if (got == 0) file_ended_ = true;
}

void MessageLines::PassLfOfCrLf() {
    if (!after_cr_) return;
    if (at_ == buffer_.size()) Fill();
    if (at_ < buffer_.size() && buffer_[at_] == '\n') MoveTo(at_ + 1);
    after_cr_ = false;
}

void MessageLines::MoveTo(std::size_t at) {
    at_ = at;
    held_length_known_ = false;
}

std::size_t MessageLines::HeldLineLength() {
    if (held_length_known_) return held_length_;
    const char* const start = buffer_.data() + at_;
    std::size_t length = buffer_.size() - at_;
    if (const void* lf = std::memchr(start, '\n', length))
        length = static_cast<std::size_t>(static_cast<const char*>(lf) - start);
    if (const void* cr = std::memchr(start, '\r', length))
        length = static_cast<std::size_t>(static_cast<const char*>(cr) - start);
    held_length_ = length;
    held_length_known_ = true;
    return length;
}

void MessageLines::Hold(std::size_t length) {
    PassLfOfCrLf();
    for (;;) {
        const std::size_t held = HeldLineLength();
        if (held > length || at_ + held < buffer_.size() || file_ended_) return;
        Fill();
    }
}

bool MessageLines::AtEnd() {
    PassLfOfCrLf();
    if (at_ == buffer_.size()) Fill();
    return at_ == buffer_.size();
}

std::string_view MessageLines::Start(std::size_t length) {
    Hold(length);
    return std::string_view(buffer_).substr(at_, std::min(length, HeldLineLength()));
}

bool MessageLines::FitsIn(std::size_t length) {
    Hold(length);
    return HeldLineLength() <= length;
}

std::string_view MessageLines::TakePiece(bool& line_ended) {
    PassLfOfCrLf();
    if (at_ == buffer_.size()) Fill();
    const std::size_t length = HeldLineLength();
    const std::string_view piece = std::string_view(buffer_).substr(at_, length);
    MoveTo(at_ + length);
    line_ended = true;
    if (at_ < buffer_.size()) {
        after_cr_ = buffer_[at_] == '\r';
        MoveTo(at_ + 1);
    } else if (!file_ended_ || length > 0) {
        // The buffer ended inside the line; the file's end, met next time, ends it.
        line_ended = false;
    }
    return piece;
}

std::string_view MessageLines::TakeCrLfLines(char stop) {
    PassLfOfCrLf();
    if (at_ == buffer_.size()) Fill();
    const char* const data = buffer_.data();
    const std::size_t size = buffer_.size();
    std::size_t line = at_;
    std::size_t taken = at_;
    while (const void* found = std::memchr(data + line, '\n', size - line)) {
        const auto lf = static_cast<std::size_t>(static_cast<const char*>(found) - data);
        // A lone LF, or a lone CR before the CR LF, ends a line of another kind.
        if (lf == line || data[lf - 1] != '\r' || std::memchr(data + line, '\r', lf - 1 - line)) break;
        taken = lf + 1;
        line = taken;
        if (line == size || (stop != '\0' && data[line] == stop)) break;
    }
    const std::string_view lines(data + at_, taken - at_);
    MoveTo(taken);
    return lines;
}

void MessageLines::Skip(const std::function<void(std::string_view)>& consume) {
    bool ended = false;
    while (!ended) {
        const std::string_view piece = TakePiece(ended);
        if (consume && !piece.empty()) consume(piece);
    }
}

std::uint64_t MessageLines::Offset() {
    PassLfOfCrLf();
    return buffer_start_ + at_;
}

std::unique_ptr<platform::FileReader> OpenMessageFile(const platform::Files& files, std::string_view path) {
    // Corvane may hold the file open while it is read, as the loader allows it.
    platform::Result<std::unique_ptr<platform::FileReader>> reader =
        files.OpenFileReader(path, platform::Sharing::kFullSharing);
    if (reader.ok()) return std::move(reader).Value();
    if (reader.Failed(platform::ErrorKind::kNotFound)) return nullptr;
    throw text::FileOpenError(platform::Describe(reader.Error()));
}

}  // namespace mail
