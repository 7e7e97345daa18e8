// The C library's iconv.
#include <iconv.h>

#include <cstdint>

#include "platform/iconv.h"

namespace platform {
namespace {

const iconv_t kNoConverter = reinterpret_cast<iconv_t>(static_cast<std::intptr_t>(-1));

class LibcIconv final : public Iconv {
public:
    std::optional<std::string> Convert(std::string_view text, const std::string& to_code,
                                       const std::string& from_code, std::size_t skip_unit) const override {
        const iconv_t converter = iconv_open(to_code.c_str(), from_code.c_str());
        if (converter == kNoConverter) return std::nullopt;
        std::string converted = RunConverter(
            text, skip_unit, [converter](char** in, std::size_t* in_left, char** out, std::size_t* out_left) {
                return iconv(converter, in, in_left, out, out_left);
            });
        iconv_close(converter);
        return converted;
    }
};

}  // namespace

const Iconv* SystemIconv() {
    static const LibcIconv library;
    return &library;
}

}  // namespace platform
