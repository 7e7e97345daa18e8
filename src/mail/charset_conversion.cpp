// Conversion of text between charsets, through UCS-2 big endian.
#include "mail/charset_conversion.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "mail/charset_tables.h"
#include "mail/unicode_coders.h"

namespace mail {
namespace {

bool IsUnicode(const UnicodeForm& form) {
    return form.coding != UnicodeCoding::kNone;
}

std::u16string DecodeBuiltIn(std::string_view text, CharsetId from) {
    if (const UnicodeForm& form = CharsetFactsOf(from).form; IsUnicode(form))
        return DecodeUnicode(text, form);
    const ByteTable& table = ByteTableFor(from);
    std::u16string out(text.size(), u'\0');
    std::transform(text.begin(), text.end(), out.begin(),
                   [&table](char c) { return table.ToUnicode(static_cast<unsigned char>(c)); });
    return out;
}

std::string EncodeBuiltIn(std::u16string_view text, CharsetId to) {
    if (const UnicodeForm& form = CharsetFactsOf(to).form; IsUnicode(form)) return EncodeUnicode(text, form);
    const ByteTable& table = ByteTableFor(to);
    std::string out(text.size(), '\0');
    std::transform(text.begin(), text.end(), out.begin(),
                   [&table](char16_t c) { return static_cast<char>(table.FromUnicode(c).value_or('_')); });
    return out;
}

// The bytes of one code unit of the charset: where a converter cannot go on, one whole unit is
// dropped, so the rest of the text stays in step.
std::size_t CodeUnitOf(CharsetId id) {
    return CharsetFactsOf(id).form.unit;
}

// UCS-4 big endian narrowed to UCS-2 big endian: what lies beyond the first plane is dropped.
std::string NarrowToUcs2Be(std::string_view ucs4) {
    std::string ucs2(ucs4.size() / 2, '\0');
    char* out = ucs2.data();
    for (std::size_t i = 0; i + 4 <= ucs4.size(); i += 4) {
        if ((ucs4[i] | ucs4[i + 1]) != 0) continue;
        out[0] = ucs4[i + 2];
        out[1] = ucs4[i + 3];
        out += 2;
    }
    ucs2.resize(static_cast<std::size_t>(out - ucs2.data()));
    return ucs2;
}

std::string ToUcs2Be(std::string_view text, CharsetId from, const platform::Iconv* iconv) {
    if (iconv != nullptr) {
        // Through UCS-4, which holds every character: a converter asked for UCS-2 would stop at
        // a character beyond the first plane, and skipping bytes there could land inside it.
        if (auto converted =
                iconv->Convert(text, "UCS-4BE", std::string(CharsetToName(from)), CodeUnitOf(from)))
            return NarrowToUcs2Be(*converted);
    }
    return EncodeUnicode(DecodeBuiltIn(text, from), UnicodeForm::kUcs2Be);
}

std::string FromUcs2Be(std::string_view ucs2, CharsetId to, const platform::Iconv* iconv) {
    if (iconv != nullptr) {
        // A character the target cannot hold, even transliterated, is dropped whole.
        if (auto converted =
                iconv->Convert(ucs2, std::string(CharsetToName(to)) + "//TRANSLIT", "UCS-2BE", 2))
            return std::move(*converted);
    }
    return EncodeBuiltIn(DecodeUnicode(ucs2, UnicodeForm::kUcs2Be), to);
}

bool IsAscii(std::string_view text) {
    // Eight bytes at a time: this runs over every text body.
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + i, 8);
        if (word & 0x8080808080808080ULL) return false;
    }
    for (; i < text.size(); ++i)
        if (static_cast<unsigned char>(text[i]) >= 0x80) return false;
    return true;
}

}  // namespace

bool MapsAsciiToItself(CharsetId id) {
    return CharsetFactsOf(id).maps_ascii;
}

bool ConversionKeepsText(std::string_view text, CharsetId from, CharsetId to) {
    return from == to || (MapsAsciiToItself(from) && MapsAsciiToItself(to) && IsAscii(text));
}

std::string ConvertCharsetText(std::string_view text, CharsetId from, CharsetId to) {
    return ConvertCharsetText(text, from, to, platform::SystemIconv());
}

std::string ConvertCharsetText(std::string_view text, CharsetId from, CharsetId to,
                               const platform::Iconv* iconv) {
    // Most mail is plain ASCII, which both steps would give back unchanged.
    if (ConversionKeepsText(text, from, to)) return std::string(text);
    return FromUcs2Be(ToUcs2Be(text, from, iconv), to, iconv);
}

}  // namespace mail
