// The Unicode forms of one fixed byte order, to and from UTF-16.
#include "platform/win32/unicode_forms.h"

#include <algorithm>
#include <cstdint>

namespace platform::win32 {
namespace {

struct NamedForm {
    std::string_view name;
    UnicodeForm form;
};

// UTF-32 is UCS-4 below U+110000, and nothing beyond it fits UTF-16 anyway.
constexpr NamedForm kForms[] = {
    {"UCS-2BE", UnicodeForm::kUcs2Be},   {"UCS-2LE", UnicodeForm::kUcs2Le},
    {"UTF-16BE", UnicodeForm::kUtf16Be}, {"UTF-16LE", UnicodeForm::kUtf16Le},
    {"UCS-4BE", UnicodeForm::kUcs4Be},   {"UTF-32BE", UnicodeForm::kUcs4Be},
    {"UCS-4LE", UnicodeForm::kUcs4Le},   {"UTF-32LE", UnicodeForm::kUcs4Le},
};

bool SameName(std::string_view upper, std::string_view name) {
    return upper.size() == name.size() &&
           std::equal(upper.begin(), upper.end(), name.begin(), [](char u, char c) {
               return u == (c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
           });
}

std::size_t WidthOf(UnicodeForm form) {
    return form == UnicodeForm::kUcs4Be || form == UnicodeForm::kUcs4Le ? 4 : 2;
}

bool IsBigEndian(UnicodeForm form) {
    return form == UnicodeForm::kUcs2Be || form == UnicodeForm::kUtf16Be || form == UnicodeForm::kUcs4Be;
}

bool IsHighSurrogate(char32_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}

bool IsLowSurrogate(char32_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

char32_t UnitAt(std::string_view bytes, std::size_t at, std::size_t width, bool big_endian) {
    char32_t value = 0;
    for (std::size_t i = 0; i < width; ++i) {
        const auto byte = static_cast<std::uint8_t>(bytes[at + (big_endian ? i : width - 1 - i)]);
        value = (value << 8) | byte;
    }
    return value;
}

void PutUnit(std::string& out, char32_t value, std::size_t width, bool big_endian) {
    for (std::size_t i = 0; i < width; ++i) {
        const std::size_t shift = 8 * (big_endian ? width - 1 - i : i);
        out += static_cast<char>((value >> shift) & 0xFF);
    }
}

}  // namespace

std::optional<UnicodeForm> UnicodeFormOfCharset(std::string_view name) {
    for (const NamedForm& named : kForms) {
        if (SameName(named.name, name)) return named.form;
    }
    return std::nullopt;
}

std::wstring DecodeUnicodeForm(UnicodeForm form, std::string_view bytes) {
    const std::size_t width = WidthOf(form);
    const bool big_endian = IsBigEndian(form);
    const bool pairs = form == UnicodeForm::kUtf16Be || form == UnicodeForm::kUtf16Le;
    std::wstring out;
    out.reserve(bytes.size() / width);
    for (std::size_t at = 0; at + width <= bytes.size(); at += width) {
        const char32_t c = UnitAt(bytes, at, width, big_endian);
        if (IsHighSurrogate(c) && pairs && at + 2 * width <= bytes.size()) {
            const char32_t low = UnitAt(bytes, at + width, width, big_endian);
            if (IsLowSurrogate(low)) {
                out += static_cast<wchar_t>(c);
                out += static_cast<wchar_t>(low);
                at += width;
            }
            continue;
        }
        if (IsHighSurrogate(c) || IsLowSurrogate(c) || c > 0x10FFFF) continue;
        if (c > 0xFFFF) {
            out += static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10));
            out += static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            out += static_cast<wchar_t>(c);
        }
    }
    return out;
}

std::string EncodeUnicodeForm(UnicodeForm form, std::wstring_view text) {
    const std::size_t width = WidthOf(form);
    const bool big_endian = IsBigEndian(form);
    std::string out;
    out.reserve(text.size() * width);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char32_t c = static_cast<char16_t>(text[i]);
        if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(static_cast<char16_t>(text[i + 1]))) {
            const char32_t low = static_cast<char16_t>(text[++i]);
            if (width == 4) {
                PutUnit(out, 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00), width, big_endian);
            } else if (form == UnicodeForm::kUtf16Be || form == UnicodeForm::kUtf16Le) {
                PutUnit(out, c, width, big_endian);
                PutUnit(out, low, width, big_endian);
            }
            continue;
        }
        if (IsHighSurrogate(c) || IsLowSurrogate(c)) continue;
        PutUnit(out, c, width, big_endian);
    }
    return out;
}

}  // namespace platform::win32
