// One decoded part of a stored message as a download gives it, read piece by piece: the file is
// read twice in bounded pieces, once to count the decoded size and once while it is sent.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "mail/mail_locale.h"
#include "mail/message_lines.h"
#include "platform/files.h"

namespace mail {

class PartStream {
public:
    // The part at the walk position of the file at path, with the headers of its download;
    // nothing when the file does not exist, or when only the loaded message can give the part:
    // a text the pages' charset would change, or a header field longer than kMaxHeldHeaderField.
    // A file that exists but cannot be opened raises the error the message loader raises.
    static std::unique_ptr<PartStream> Open(const platform::Files& files, std::string_view path,
                                            int part_number, const MailLocale& locale,
                                            std::size_t piece_size = MessageLines::kPieceSize);
    ~PartStream();

    // Whether the message has a part at the walk position; without one the part is empty.
    bool Found() const { return found_; }
    std::uint64_t Size() const { return size_; }
    const std::vector<std::string>& Headers() const { return headers_; }
    // Up to length bytes of the part after those read before; 0 at its end, and early when the
    // file is no longer the one that was counted.
    std::size_t Read(char* into, std::size_t length);

private:
    struct Pass;
    PartStream() = default;

    std::unique_ptr<Pass> pass_;
    bool found_ = false;
    std::uint64_t size_ = 0;
    std::uint64_t sent_ = 0;
    std::vector<std::string> headers_;
    std::string decoded_;  // decoded bytes not yet read
    std::size_t at_ = 0;
};

}  // namespace mail
