// The whole message file as a download gives it, read piece by piece: every line (ended by CR LF,
// LF or a lone CR in the file) ended by CR LF, as the message's own lines are dumped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/files.h"

namespace mail {

class MessageDump {
public:
    // The dump of the file at path, of the size it has now; nothing when it does not exist. A file
    // that exists but cannot be opened raises the error the message loader raises.
    static std::unique_ptr<MessageDump> Open(const platform::Files& files, std::string_view path);

    std::uint64_t Size() const { return size_; }
    // Up to length bytes of the dump after those read before; 0 at its end.
    std::size_t Read(char* into, std::size_t length);

private:
    explicit MessageDump(std::unique_ptr<platform::FileReader> file) : file_(std::move(file)) {}

    std::unique_ptr<platform::FileReader> file_;
    std::uint64_t size_ = 0;
    std::string piece_;
    std::size_t at_ = 0;
    bool file_ended_ = false;
    bool after_cr_ = false;   // the last byte read was a CR, whose LF, if it follows, is its line end
    bool line_open_ = false;  // bytes of a line are out without its line end
    bool lf_owed_ = false;    // the CR of a CR LF went out, its LF did not fit
};

}  // namespace mail
