// The message dump.
#include "mail/message_dump.h"

#include "mail/message_lines.h"

namespace mail {
namespace {

constexpr std::size_t kPieceSize = 16384;

}  // namespace

std::unique_ptr<MessageDump> MessageDump::Open(const platform::Files& files, std::string_view path) {
    auto counting = OpenMessageFile(files, path);
    if (!counting) return nullptr;
    // The size is that of the converted lines, so the dump is read once to count it.
    MessageDump count(std::move(counting));
    std::string scratch(kPieceSize, '\0');
    std::uint64_t size = 0;
    while (const std::size_t n = count.Read(scratch.data(), scratch.size()))
        size += n;

    auto file = OpenMessageFile(files, path);
    if (!file) return nullptr;
    std::unique_ptr<MessageDump> dump(new MessageDump(std::move(file)));
    dump->size_ = size;
    return dump;
}

std::size_t MessageDump::Read(char* into, std::size_t length) {
    std::size_t out = 0;
    while (out < length) {
        if (lf_owed_) {
            into[out++] = '\n';
            lf_owed_ = false;
            continue;
        }
        if (at_ == piece_.size()) {
            if (file_ended_) break;
            piece_.resize(kPieceSize);
            // A file that cannot be read on ends here, as at its end.
            piece_.resize(file_->Read(piece_.data(), piece_.size()).ValueOr(0));
            at_ = 0;
            if (piece_.empty()) {
                file_ended_ = true;
                // The last line ends like every other.
                if (line_open_) {
                    into[out++] = '\r';
                    lf_owed_ = true;
                    line_open_ = false;
                }
                continue;
            }
        }
        const char c = piece_[at_++];
        if (c == '\r' || (c == '\n' && !after_cr_)) {
            into[out++] = '\r';
            lf_owed_ = true;
            line_open_ = false;
        } else if (c != '\n') {
            into[out++] = c;
            line_open_ = true;
        }
        after_cr_ = c == '\r';
    }
    return out;
}

}  // namespace mail
