// iconv.dll (GNU libiconv or a compatible build), loaded on first need and kept; it is optional.
#include <windows.h>

#include <memory>

#include "platform/iconv.h"

namespace platform {
namespace {

using Converter = void*;
using OpenFunction = Converter (*)(const char* to_code, const char* from_code);
using ConvertFunction = std::size_t (*)(Converter, char** in, std::size_t* in_left, char** out,
                                        std::size_t* out_left);
using CloseFunction = int (*)(Converter);

const Converter kNoConverter = reinterpret_cast<Converter>(static_cast<INT_PTR>(-1));
constexpr std::size_t kFailed = static_cast<std::size_t>(-1);
// More than any one character takes in any charset, transliterated or not.
constexpr std::size_t kLargestCharacter = 32;

// GNU libiconv exports its entry points under both names, some builds only the prefixed one.
template <typename Function>
Function Lookup(HMODULE module, const char* name, const char* prefixed_name) {
    FARPROC address = GetProcAddress(module, name);
    if (address == nullptr) address = GetProcAddress(module, prefixed_name);
    // Through void (*)(), which -Wcast-function-type accepts as any function's type.
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(address));
}

class DllIconv final : public Iconv {
public:
    DllIconv(OpenFunction open, ConvertFunction convert, CloseFunction close)
        : open_(open), convert_(convert), close_(close) {}

    std::optional<std::string> Convert(std::string_view text, const std::string& to_code,
                                       const std::string& from_code) const override {
        const Converter converter = open_(to_code.c_str(), from_code.c_str());
        if (converter == kNoConverter) return std::nullopt;
        // The library's errno belongs to its own C runtime, so the loop goes by what moved: the
        // output grows when it is nearly full, and one input byte is skipped when nothing moved
        // otherwise (unconvertible input, or a character cut short at the end).
        char* in = const_cast<char*>(text.data());
        std::size_t in_left = text.size();
        std::string out(text.size() * 2 + 2 * kLargestCharacter, '\0');
        std::size_t used = 0;
        while (in_left > 0) {
            const std::size_t before = in_left;
            char* next = out.data() + used;
            std::size_t out_left = out.size() - used;
            const std::size_t result = convert_(converter, &in, &in_left, &next, &out_left);
            used = out.size() - out_left;
            if (result != kFailed) break;
            if (in_left != before) continue;
            if (out_left < kLargestCharacter) {
                out.resize(out.size() * 2);
            } else {
                ++in;
                --in_left;
            }
        }
        for (;;) {
            char* next = out.data() + used;
            std::size_t out_left = out.size() - used;
            const std::size_t result = convert_(converter, nullptr, nullptr, &next, &out_left);
            used = out.size() - out_left;
            if (result != kFailed || out_left >= kLargestCharacter) break;
            out.resize(out.size() * 2);
        }
        close_(converter);
        out.resize(used);
        return out;
    }

private:
    OpenFunction open_;
    ConvertFunction convert_;
    CloseFunction close_;
};

std::unique_ptr<const DllIconv> Load() {
    // Only the program's own folder and System32: never the current folder, where anyone might
    // have put a DLL of that name.
    const HMODULE module = LoadLibraryExW(L"iconv.dll", nullptr,
                                          LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (module == nullptr) return nullptr;
    const auto open = Lookup<OpenFunction>(module, "iconv_open", "libiconv_open");
    const auto convert = Lookup<ConvertFunction>(module, "iconv", "libiconv");
    const auto close = Lookup<CloseFunction>(module, "iconv_close", "libiconv_close");
    if (open == nullptr || convert == nullptr || close == nullptr) {
        FreeLibrary(module);
        return nullptr;
    }
    // The module stays loaded for the life of the process: any thread may be converting.
    return std::make_unique<const DllIconv>(open, convert, close);
}

}  // namespace

const Iconv* SystemIconv() {
    // Loaded once, on first need; the initialisation of a local static is serialised across threads.
    static const std::unique_ptr<const DllIconv> library = Load();
    return library.get();
}

}  // namespace platform
