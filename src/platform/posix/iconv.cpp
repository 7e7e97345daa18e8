// The C library's iconv.
#include <iconv.h>

#include <cstdint>

#include "platform/iconv.h"
#include "platform/unique_resource.h"

namespace platform {
namespace {

struct ConverterTraits {
    using Type = iconv_t;
    static iconv_t Invalid() { return reinterpret_cast<iconv_t>(static_cast<std::intptr_t>(-1)); }
    static bool IsValid(iconv_t converter) { return converter != Invalid(); }
    static void Close(iconv_t converter) { iconv_close(converter); }
};

// Closed even when the conversion runs out of memory half-way.
using UniqueConverter = UniqueResource<ConverterTraits>;

class LibcIconv final : public Iconv {
public:
    std::optional<std::string> Convert(std::string_view text, const std::string& to_code,
                                       const std::string& from_code, std::size_t skip_unit) const override {
        const UniqueConverter converter(iconv_open(to_code.c_str(), from_code.c_str()));
        if (!converter.valid()) return std::nullopt;
        return RunConverter(text, skip_unit,
                            [&converter](char** in, std::size_t* in_left, char** out, std::size_t* out_left) {
                                return iconv(converter.get(), in, in_left, out, out_left);
                            });
    }
};

}  // namespace

const Iconv* SystemIconv() {
    static const LibcIconv library;
    return &library;
}

}  // namespace platform
