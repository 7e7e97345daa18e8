// The system's charset converter: iconv.dll (GNU libiconv or a compatible build) where it is
// installed, loaded on first need and kept; otherwise the system's own code pages.
#include <windows.h>

#include <memory>
#include <variant>

#include "platform/iconv.h"
#include "platform/win32/code_pages.h"
#include "platform/win32/unicode_forms.h"
#include "platform/win32/unique_handle.h"

namespace platform {
namespace {

using Converter = void*;
using OpenFunction = Converter (*)(const char* to_code, const char* from_code);
using ConvertFunction = std::size_t (*)(Converter, char** in, std::size_t* in_left, char** out,
                                        std::size_t* out_left);
using CloseFunction = int (*)(Converter);

const Converter kNoConverter = reinterpret_cast<Converter>(static_cast<INT_PTR>(-1));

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
                                       const std::string& from_code, std::size_t skip_unit) const override {
        Converter converter = idle_.Take(to_code, from_code).value_or(kNoConverter);
        if (converter == kNoConverter) converter = open_(to_code.c_str(), from_code.c_str());
        if (converter == kNoConverter) return std::nullopt;
        std::string converted;
        try {
            // The library's errno belongs to its own C runtime; the shared loop needs none.
            converted = RunConverter(
                text, skip_unit,
                [this, converter](char** in, std::size_t* in_left, char** out, std::size_t* out_left) {
                    return convert_(converter, in, in_left, out, out_left);
                });
        } catch (...) {
            close_(converter);
            throw;
        }
        // The loop ends with a flush, but not where it stopped trusting the converter half-way.
        convert_(converter, nullptr, nullptr, nullptr, nullptr);
        if (!idle_.Keep(to_code, from_code, converter)) close_(converter);
        return converted;
    }

private:
    // More than the workers that convert at one moment, mostly.
    static constexpr std::size_t kMostIdleConverters = 64;

    OpenFunction open_;
    ConvertFunction convert_;
    CloseFunction close_;
    mutable IdleConverters idle_{kMostIdleConverters};
};

std::unique_ptr<const DllIconv> Load() {
    // Only the program's own folder and System32: never the current folder, where anyone might
    // have put a DLL of that name.
    win32::UniqueModule module(LoadLibraryExW(
        L"iconv.dll", nullptr, LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32));
    if (!module.valid()) return nullptr;
    const auto open = Lookup<OpenFunction>(module.get(), "iconv_open", "libiconv_open");
    const auto convert = Lookup<ConvertFunction>(module.get(), "iconv", "libiconv");
    const auto close = Lookup<CloseFunction>(module.get(), "iconv_close", "libiconv_close");
    if (open == nullptr || convert == nullptr || close == nullptr) return nullptr;
    auto library = std::make_unique<const DllIconv>(open, convert, close);
    // The module stays loaded for the life of the process: any thread may be converting.
    module.Release();
    return library;
}

using TextForm = std::variant<win32::CodePage, win32::UnicodeForm>;

// A name as iconv takes it; a suffix such as "//TRANSLIT" asks for nothing that the code pages
// do, as they never map a character to a look-alike.
std::optional<TextForm> TextFormOf(std::string_view name) {
    name = name.substr(0, name.find("//"));
    if (const auto form = win32::UnicodeFormOfCharset(name)) return *form;
    if (const auto page = win32::CodePageOfCharset(name)) return *page;
    return std::nullopt;
}

std::wstring Decode(const TextForm& from, std::string_view text, std::size_t skip_unit) {
    if (const auto* form = std::get_if<win32::UnicodeForm>(&from))
        return win32::DecodeUnicodeForm(*form, text);
    return win32::DecodeCodePage(std::get<win32::CodePage>(from), text, skip_unit);
}

std::optional<std::string> Encode(const TextForm& to, std::wstring_view text) {
    if (const auto* form = std::get_if<win32::UnicodeForm>(&to)) return win32::EncodeUnicodeForm(*form, text);
    return win32::EncodeCodePage(std::get<win32::CodePage>(to), text);
}

// Through UTF-16, the system's own form of text.
class CodePageIconv final : public Iconv {
public:
    std::optional<std::string> Convert(std::string_view text, const std::string& to_code,
                                       const std::string& from_code, std::size_t skip_unit) const override {
        const auto from = TextFormOf(from_code);
        const auto to = TextFormOf(to_code);
        if (!from || !to) return std::nullopt;
        if (const auto* page = std::get_if<win32::CodePage>(&*to); page != nullptr && page->decode_only)
            return std::nullopt;
        return Encode(*to, Decode(*from, text, skip_unit));
    }
};

}  // namespace

const Iconv* SystemIconv() {
    // Loaded once, on first need; the initialisation of a local static is serialised across threads.
    // Never destroyed: a worker may still be converting while the process exits.
    static const DllIconv* const library = Load().release();
    static const CodePageIconv code_pages;
    if (library) return library;
    return &code_pages;
}

}  // namespace platform
