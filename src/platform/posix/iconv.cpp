// The C library's iconv.
#include <iconv.h>

#include <cerrno>
#include <cstdint>

#include "platform/iconv.h"

namespace platform {
namespace {

const iconv_t kNoConverter = reinterpret_cast<iconv_t>(static_cast<std::intptr_t>(-1));
constexpr std::size_t kFailed = static_cast<std::size_t>(-1);

// The output buffer and how much of it is written.
class Output {
public:
    explicit Output(std::size_t capacity) : buffer_(capacity, '\0') {}

    char** Next() {
        next_ = buffer_.data() + used_;
        return &next_;
    }
    std::size_t* Left() {
        left_ = buffer_.size() - used_;
        return &left_;
    }
    // After a call to iconv with Next() and Left().
    void Advance() { used_ = buffer_.size() - left_; }
    void Grow() { buffer_.resize(buffer_.size() * 2); }
    std::string Take() && {
        buffer_.resize(used_);
        return std::move(buffer_);
    }

private:
    std::string buffer_;
    std::size_t used_ = 0;
    char* next_ = nullptr;
    std::size_t left_ = 0;
};

class LibcIconv final : public Iconv {
public:
    std::optional<std::string> Convert(std::string_view text, const std::string& to_code,
                                       const std::string& from_code) const override {
        const iconv_t converter = iconv_open(to_code.c_str(), from_code.c_str());
        if (converter == kNoConverter) return std::nullopt;
        // iconv takes char** but only reads through it.
        char* in = const_cast<char*>(text.data());
        std::size_t in_left = text.size();
        Output out(text.size() * 2 + 16);
        while (in_left > 0) {
            const std::size_t before = in_left;
            const std::size_t result = iconv(converter, &in, &in_left, out.Next(), out.Left());
            out.Advance();
            if (result != kFailed) break;
            if (errno == E2BIG) {
                out.Grow();
            } else if (errno == EILSEQ) {
                // With //IGNORE glibc skips what it cannot convert and still reports EILSEQ,
                // so a byte is skipped here only when the call made no progress at all.
                if (in_left == before) {
                    ++in;
                    --in_left;
                }
            } else {
                break;  // EINVAL: the text ends inside a character, which is dropped
            }
        }
        // A stateful target returns to its initial shift state.
        while (iconv(converter, nullptr, nullptr, out.Next(), out.Left()) == kFailed && errno == E2BIG) {
            out.Advance();
            out.Grow();
        }
        out.Advance();
        iconv_close(converter);
        return std::move(out).Take();
    }
};

}  // namespace

const Iconv* SystemIconv() {
    static const LibcIconv library;
    return &library;
}

}  // namespace platform
