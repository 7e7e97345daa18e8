// Whether an HTML text names its charset in a meta tag, found as the text passes in pieces: a
// declaration in the head (from after its first "<HEAD>" to its first "</HEAD>") or in the first
// 2048 bytes, with double quotes and blanks left out and without regard to case.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace mail {

class HtmlCharsetScan {
public:
    void Append(std::string_view piece);
    // Whether the text so far declares its charset.
    bool Declares() const { return in_prefix_ || head_declares_; }

private:
    // The text squeezed (quotes and blanks left out, upper case), as far back as the declaration
    // is long.
    struct SqueezedTail {
        std::string tail;
        // Takes one character; true when the declaration ends with it.
        bool Take(char upper);
    };

    std::size_t seen_ = 0;
    std::string last_bytes_;  // the last bytes, upper-cased, as long as "</HEAD>"
    bool head_started_ = false;
    bool head_ended_ = false;
    bool in_prefix_ = false;
    bool head_declares_ = false;
    bool declared_from_start_ = false;  // before any "<HEAD>"
    bool declared_after_head_start_ = false;
    SqueezedTail from_start_;
    SqueezedTail after_head_start_;
};

}  // namespace mail
