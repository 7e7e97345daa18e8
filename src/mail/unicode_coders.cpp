// The Unicode encoding forms, decoded to and encoded from UCS-2 by code.
#include "mail/unicode_coders.h"

#include <cstdint>

namespace mail {
namespace {

constexpr bool IsSurrogate(char32_t c) {
    return c >= 0xD800 && c <= 0xDFFF;
}

// What UCS-2 can hold: the Basic Multilingual Plane without the surrogates, which would only
// stand for characters beyond it.
void Put(std::u16string& out, char32_t c) {
    if (c <= 0xFFFF && !IsSurrogate(c)) out += static_cast<char16_t>(c);
}

std::uint8_t Byte(std::string_view bytes, std::size_t i) {
    return static_cast<std::uint8_t>(bytes[i]);
}

// ---- UTF-8

std::u16string DecodeUtf8(std::string_view bytes) {
    std::u16string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        const std::uint8_t lead = Byte(bytes, i);
        if (lead < 0x80) {
            out += static_cast<char16_t>(lead);
            ++i;
            continue;
        }
        // The shortest form only: C0, C1 and F5 to FF never lead, and overlong forms are refused below.
        const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        const char32_t least = length == 4 ? 0x10000 : length == 3 ? 0x800 : 0x80;
        char32_t c = lead & (0x7Fu >> length);
        std::size_t taken = (lead >= 0xC2 && lead <= 0xF4) ? 1 : 0;
        while (taken > 0 && taken < length && i + taken < bytes.size() &&
               (Byte(bytes, i + taken) & 0xC0u) == 0x80) {
            c = (c << 6) | (Byte(bytes, i + taken) & 0x3Fu);
            ++taken;
        }
        if (taken == 0 || taken < length || c < least || c > 0x10FFFF || IsSurrogate(c)) {
            // Only the first byte goes: what follows it is read again, so that a sequence cut short
            // does not swallow the character after it. Its stray continuation bytes go one by one.
            ++i;
            continue;
        }
        Put(out, c);
        i += length;
    }
    return out;
}

std::string EncodeUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char16_t unit : text) {
        const unsigned c = unit;
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (!IsSurrogate(c)) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// ---- UTF-7 (RFC 2152) and the modified UTF-7 of IMAP (RFC 3501)

struct Utf7Variant {
    char shift;
    char char63;  // the last letter of the Base64 alphabet
};

constexpr Utf7Variant kUtf7{'+', '/'};
constexpr Utf7Variant kMutf7{'&', ','};

int Base64Value(char c, const Utf7Variant& variant) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == variant.char63) return 63;
    return -1;
}

char Base64Letter(unsigned value, const Utf7Variant& variant) {
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+";
    return value < 63 ? kLetters[value] : variant.char63;
}

std::u16string DecodeUtf7(std::string_view bytes, const Utf7Variant& variant) {
    std::u16string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        const char c = bytes[i++];
        if (c != variant.shift) {
            // Characters that RFC 2152 wants encoded ("\", "~", controls) are taken as they come.
            if (static_cast<unsigned char>(c) < 0x80) out += static_cast<char16_t>(c);
            continue;
        }
        if (i < bytes.size() && bytes[i] == '-') {
            out += static_cast<char16_t>(variant.shift);
            ++i;
            continue;
        }
        std::uint32_t bits = 0;
        int bit_count = 0;
        int value = 0;
        while (i < bytes.size() && (value = Base64Value(bytes[i], variant)) >= 0) {
            bits = (bits << 6) | static_cast<std::uint32_t>(value);
            bit_count += 6;
            if (bit_count >= 16) {
                bit_count -= 16;
                Put(out, (bits >> bit_count) & 0xFFFF);
                bits &= (1u << bit_count) - 1;
            }
            ++i;
        }
        // The "-" that ends a run is absorbed; leftover bits are padding.
        if (i < bytes.size() && bytes[i] == '-') ++i;
    }
    return out;
}

// RFC 2152's set D and the four blanks: what is written as it stands. The optional set O is
// shifted too, as mail gateways may mangle it.
bool IsUtf7Direct(char16_t c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    switch (c) {
        case '\'':
        case '(':
        case ')':
        case ',':
        case '-':
        case '.':
        case '/':
        case ':':
        case '?':
        case ' ':
        case '\t':
        case '\r':
        case '\n':
            return true;
        default:
            return false;
    }
}

// RFC 3501: every printable US-ASCII character but "&" stands for itself.
bool IsMutf7Direct(char16_t c) {
    return c >= 0x20 && c <= 0x7E && c != '&';
}

std::string EncodeUtf7(std::u16string_view text, const Utf7Variant& variant) {
    const bool imap = variant.shift == '&';
    std::string out;
    out.reserve(text.size());
    bool shifted = false;
    std::uint32_t bits = 0;
    int bit_count = 0;
    const auto end_run = [&](char16_t next, bool at_end) {
        if (bit_count > 0) out += Base64Letter((bits << (6 - bit_count)) & 0x3F, variant);
        bits = 0;
        bit_count = 0;
        // IMAP always closes a run; RFC 2152 only where the next character would be read as part of
        // it, or at the end.
        if (imap || at_end || next == '-' || Base64Value(static_cast<char>(next), variant) >= 0) out += '-';
        shifted = false;
    };
    for (const char16_t c : text) {
        if (IsSurrogate(c)) continue;
        const bool direct = imap ? IsMutf7Direct(c) : IsUtf7Direct(c);
        // The shift character is written as itself and "-"; within a run RFC 2152 may as well
        // encode it, but RFC 3501 has only the one form for "&".
        const bool escaped = c == static_cast<char16_t>(variant.shift) && (imap || !shifted);
        if (direct || escaped) {
            if (shifted) end_run(c, false);
            out += static_cast<char>(c);
            if (escaped) out += '-';
            continue;
        }
        if (!shifted) {
            out += variant.shift;
            shifted = true;
        }
        bits = (bits << 16) | c;
        bit_count += 16;
        while (bit_count >= 6) {
            bit_count -= 6;
            out += Base64Letter((bits >> bit_count) & 0x3F, variant);
        }
        bits &= (1u << bit_count) - 1;
    }
    if (shifted) end_run(0, true);
    return out;
}

// ---- UCS-2, UCS-4, UTF-16 and UTF-32 in their byte orders

using Order = ByteOrder;

std::uint32_t ReadUnit(std::string_view bytes, std::size_t at, std::size_t width, Order order) {
    std::uint32_t value = 0;
    for (std::size_t k = 0; k < width; ++k) {
        const std::size_t index = order == Order::kBig ? at + k : at + width - 1 - k;
        value = (value << 8) | Byte(bytes, index);
    }
    return value;
}

void WriteUnit(std::string& out, std::uint32_t value, std::size_t width, Order order) {
    for (std::size_t k = 0; k < width; ++k) {
        const std::size_t shift = 8 * (order == Order::kBig ? width - 1 - k : k);
        out += static_cast<char>((value >> shift) & 0xFF);
    }
}

// A trailing part of a unit is dropped. With bom_decides, a leading byte order mark sets the order
// and is not a character.
std::u16string DecodeUnits(std::string_view bytes, std::size_t width, Order order, bool bom_decides) {
    std::u16string out;
    out.reserve(bytes.size() / width);
    std::size_t at = 0;
    if (bom_decides && bytes.size() >= width) {
        if (ReadUnit(bytes, 0, width, Order::kBig) == 0xFEFF) {
            order = Order::kBig;
            at = width;
        } else if (ReadUnit(bytes, 0, width, Order::kLittle) == 0xFEFF) {
            order = Order::kLittle;
            at = width;
        }
    }
    for (; at + width <= bytes.size(); at += width)
        Put(out, ReadUnit(bytes, at, width, order));
    return out;
}

std::string EncodeUnits(std::u16string_view text, std::size_t width, Order order, bool with_bom) {
    std::string out;
    out.reserve((text.size() + 1) * width);
    if (with_bom && !text.empty()) WriteUnit(out, 0xFEFF, width, order);
    for (const char16_t c : text) {
        if (!IsSurrogate(c)) WriteUnit(out, c, width, order);
    }
    return out;
}

}  // namespace

std::u16string DecodeUnicode(std::string_view bytes, UnicodeForm form) {
    switch (form.coding) {
        case UnicodeCoding::kUtf8:
            return DecodeUtf8(bytes);
        case UnicodeCoding::kUtf7:
            return DecodeUtf7(bytes, kUtf7);
        case UnicodeCoding::kMutf7:
            return DecodeUtf7(bytes, kMutf7);
        case UnicodeCoding::kUnits:
            return DecodeUnits(bytes, form.unit, form.order, form.byte_order_mark);
        case UnicodeCoding::kNone:
            break;
    }
    return {};
}

std::string EncodeUnicode(std::u16string_view text, UnicodeForm form) {
    switch (form.coding) {
        case UnicodeCoding::kUtf8:
            return EncodeUtf8(text);
        case UnicodeCoding::kUtf7:
            return EncodeUtf7(text, kUtf7);
        case UnicodeCoding::kMutf7:
            return EncodeUtf7(text, kMutf7);
        case UnicodeCoding::kUnits:
            return EncodeUnits(text, form.unit, form.order, form.byte_order_mark);
        case UnicodeCoding::kNone:
            break;
    }
    return {};
}

}  // namespace mail
