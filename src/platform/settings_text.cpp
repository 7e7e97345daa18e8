// Settings files in the forms editors save them.
#include "platform/settings_text.h"

#include <optional>

#include "platform/iconv.h"
#include "platform/locale.h"

namespace platform {
namespace {

enum class Form { kUnmarked, kUtf8, kUtf16Le, kUtf16Be };

struct Marked {
    Form form = Form::kUnmarked;
    std::string_view body;  // after the mark
};

Marked MarkOf(std::string_view bytes) {
    if (bytes.starts_with("\xEF\xBB\xBF")) return {Form::kUtf8, bytes.substr(3)};
    if (bytes.starts_with("\xFF\xFE")) return {Form::kUtf16Le, bytes.substr(2)};
    if (bytes.starts_with("\xFE\xFF")) return {Form::kUtf16Be, bytes.substr(2)};
    return {Form::kUnmarked, bytes};
}

std::string_view CharsetOf(Form form) {
    switch (form) {
        case Form::kUtf16Le:
            return "UTF-16LE";
        case Form::kUtf16Be:
            return "UTF-16BE";
        default:
            return "UTF-8";
    }
}

bool IsAscii(std::string_view text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

// Well-formed UTF-8: no stray continuation byte, no overlong form, no surrogate, nothing past
// U+10FFFF. Text in a single-byte code page with letters beyond ASCII is almost never that.
bool IsUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        int length = 0;
        char32_t code = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            code = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            code = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            code = lead & 0x07;
        } else {
            return false;
        }
        if (i + static_cast<std::size_t>(length) > text.size()) return false;
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((next & 0xC0) != 0x80) return false;
            code = code << 6 | (next & 0x3F);
        }
        if ((length == 3 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))) ||
            (length == 4 && (code < 0x10000 || code > 0x10FFFF)))
            return false;
        i += static_cast<std::size_t>(length);
    }
    return true;
}

std::string SystemCodePage() {
    return "CP" + std::to_string(AnsiCodePage());
}

std::optional<std::string> Convert(std::string_view text, const std::string& to, std::string_view from) {
    const Iconv* iconv = SystemIconv();
    if (iconv == nullptr) return std::nullopt;
    return iconv->Convert(text, to, std::string(from), from == "UTF-8" ? 1 : 2);
}

}  // namespace

Result<std::string> SettingsFileText(std::string_view bytes) {
    const Marked marked = MarkOf(bytes);
    if (marked.form == Form::kUnmarked && (IsAscii(bytes) || !IsUtf8(bytes))) return std::string(bytes);
    if (marked.form == Form::kUtf8 && !IsUtf8(marked.body))
        return SystemError{ErrorKind::kInvalidInput, 0,
                           "it starts with the mark of UTF-8, but is not UTF-8 throughout"};
    const std::string target = FileNameCharset();
    const std::string_view from = CharsetOf(marked.form);
    auto text = Convert(marked.body, target, from);
    if (!text)
        return SystemError{ErrorKind::kInvalidInput, 0,
                           "no converter from " + std::string(from) + " to " + target};
    // The converter leaves out what the target cannot hold, which would change a path.
    const auto utf8 = from == "UTF-8" ? std::string(marked.body) : Convert(marked.body, "UTF-8", from);
    if (utf8 && Convert(*text, "UTF-8", target) != utf8)
        return SystemError{ErrorKind::kInvalidInput, 0,
                           "it holds characters that " + target + " cannot hold"};
    return std::move(*text);
}

std::string SystemCodePageText(std::string_view bytes) {
    const Marked marked = MarkOf(bytes);
    if (marked.form == Form::kUnmarked) return std::string(bytes);
    return Convert(marked.body, SystemCodePage(), CharsetOf(marked.form)).value_or(std::string(marked.body));
}

}  // namespace platform
