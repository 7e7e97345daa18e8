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

// More than the workers that convert at one moment, mostly; a few hundred bytes each.
constexpr std::size_t kMostIdleConverters = 64;

class LibcIconv final : public Iconv {
public:
    std::optional<std::string> Convert(std::string_view text, const std::string& to_code,
                                       const std::string& from_code, std::size_t skip_unit) const override {
        UniqueConverter converter(idle_.Take(to_code, from_code).value_or(ConverterTraits::Invalid()));
        if (!converter.valid()) converter.Reset(iconv_open(to_code.c_str(), from_code.c_str()));
        if (!converter.valid()) return std::nullopt;
        std::string converted =
            RunConverter(text, skip_unit,
                         [&converter](char** in, std::size_t* in_left, char** out, std::size_t* out_left) {
                             return iconv(converter.get(), in, in_left, out, out_left);
                         });
        // The loop ends with a flush, but not where it stopped trusting the converter half-way.
        iconv(converter.get(), nullptr, nullptr, nullptr, nullptr);
        if (idle_.Keep(to_code, from_code, converter.get())) converter.Release();
        return converted;
    }

private:
    mutable IdleConverters idle_{kMostIdleConverters};
};

}  // namespace

const Iconv* SystemIconv() {
    // Never destroyed: a worker may still be converting while the process exits.
    static const LibcIconv* const library = new LibcIconv;
    return library;
}

}  // namespace platform
