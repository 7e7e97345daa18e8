// The message file as lines.
#include "mail/message_lines.h"

#include <algorithm>

namespace mail {

MessageLines::MessageLines(std::unique_ptr<platform::FileReader> file, std::size_t piece_size)
    : file_(std::move(file)), piece_size_(std::max<std::size_t>(piece_size, 1)) {}

void MessageLines::Fill() {
    if (file_ended_) return;
    if (at_ > 0) {
        buffer_.erase(0, at_);
        buffer_start_ += at_;
        at_ = 0;
    }
    const std::size_t held = buffer_.size();
    buffer_.resize(held + piece_size_);
    const std::size_t got = file_->Read(buffer_.data() + held, piece_size_);
    buffer_.resize(held + got);
    if (got == 0) file_ended_ = true;
}

void MessageLines::PassLfOfCrLf() {
    if (!after_cr_) return;
    if (at_ == buffer_.size()) Fill();
    if (at_ < buffer_.size() && buffer_[at_] == '\n') ++at_;
    after_cr_ = false;
}

std::size_t MessageLines::HeldLineLength() const {
    const auto begin = buffer_.begin() + static_cast<std::ptrdiff_t>(at_);
    return static_cast<std::size_t>(
        std::find_if(begin, buffer_.end(), [](char c) { return c == '\r' || c == '\n'; }) - begin);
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
    at_ += length;
    line_ended = true;
    if (at_ < buffer_.size()) {
        after_cr_ = buffer_[at_] == '\r';
        ++at_;
    } else if (!file_ended_ || length > 0) {
        // The buffer ended inside the line; the file's end, met next time, ends it.
        line_ended = false;
    }
    return piece;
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

}  // namespace mail
