// Conversion of text between charsets, through UCS-2 big endian.
#include "mail/charset_conversion.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>

#include "mail/charset_tables.h"
#include "mail/unicode_coders.h"

namespace mail {
namespace {

std::optional<UnicodeForm> UnicodeFormOf(CharsetId id) {
    switch (id) {
        case CharsetId::kUtf8:
            return UnicodeForm::kUtf8;
        case CharsetId::kUtf7:
            return UnicodeForm::kUtf7;
        case CharsetId::kMutf7:
            return UnicodeForm::kMutf7;
        case CharsetId::kUcs2:
            return UnicodeForm::kUcs2Be;
        case CharsetId::kUcs2Le:
            return UnicodeForm::kUcs2Le;
        case CharsetId::kUcs4:
            return UnicodeForm::kUcs4Be;
        case CharsetId::kUtf16:
            return UnicodeForm::kUtf16;
        case CharsetId::kUtf16Le:
            return UnicodeForm::kUtf16Le;
        case CharsetId::kUtf32:
            return UnicodeForm::kUtf32;
        default:
            return std::nullopt;
    }
}

std::u16string DecodeBuiltIn(std::string_view text, CharsetId from) {
    if (const auto form = UnicodeFormOf(from)) return DecodeUnicode(text, *form);
    const ByteTable& table = ByteTableFor(from);
    std::u16string out(text.size(), u'\0');
    std::transform(text.begin(), text.end(), out.begin(),
                   [&table](char c) { return table.ToUnicode(static_cast<unsigned char>(c)); });
    return out;
}

std::string EncodeBuiltIn(std::u16string_view text, CharsetId to) {
    if (const auto form = UnicodeFormOf(to)) return EncodeUnicode(text, *form);
    const ByteTable& table = ByteTableFor(to);
    std::string out(text.size(), '\0');
    std::transform(text.begin(), text.end(), out.begin(),
                   [&table](char16_t c) { return static_cast<char>(table.FromUnicode(c).value_or('_')); });
    return out;
}

// The bytes of one code unit of the charset: where a converter cannot go on, one whole unit is
// dropped, so the rest of the text stays in step.
std::size_t CodeUnitOf(CharsetId id) {
    switch (id) {
        case CharsetId::kUcs2:
        case CharsetId::kUcs2Le:
        case CharsetId::kUtf16:
        case CharsetId::kUtf16Le:
            return 2;
        case CharsetId::kUcs4:
        case CharsetId::kUtf32:
            return 4;
        default:
            return 1;
    }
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
    switch (id) {
        case CharsetId::kIso8859_1:
        case CharsetId::kUtf8:
        case CharsetId::kIso8859_2:
        case CharsetId::kIso8859_3:
        case CharsetId::kIso8859_4:
        case CharsetId::kIso8859_5:
        case CharsetId::kIso8859_6:
        case CharsetId::kIso8859_7:
        case CharsetId::kIso8859_8:
        case CharsetId::kIso8859_9:
        case CharsetId::kIso8859_10:
        case CharsetId::kIso8859_13:
        case CharsetId::kIso8859_14:
        case CharsetId::kIso8859_15:
        case CharsetId::kIso8859_16:
        case CharsetId::kKoi8R:
        case CharsetId::kKoi8U:
        case CharsetId::kKoi8Ru:
        case CharsetId::kKoi8T:
        case CharsetId::kWindows1250:
        case CharsetId::kWindows1251:
        case CharsetId::kWindows1252:
        case CharsetId::kWindows1253:
        case CharsetId::kWindows1254:
        case CharsetId::kWindows1255:
        case CharsetId::kWindows1256:
        case CharsetId::kWindows1257:
        case CharsetId::kWindows1258:
        case CharsetId::kMac:
        case CharsetId::kMacCentralEurope:
        case CharsetId::kMacIceland:
        case CharsetId::kMacCroatian:
        case CharsetId::kMacRomania:
        case CharsetId::kMacCyrillic:
        case CharsetId::kMacUkraine:
        case CharsetId::kMacGreek:
        case CharsetId::kMacTurkish:
        case CharsetId::kHpRoman8:
        case CharsetId::kGeorgianAcademy:
        case CharsetId::kGeorgianPs:
        case CharsetId::kMuleLao1:
        case CharsetId::kCp1133:
        case CharsetId::kTis620:
        case CharsetId::kCp874:
        case CharsetId::kEucJp:
        case CharsetId::kCp932:
        case CharsetId::kCnGb:
        case CharsetId::kCp936:
        case CharsetId::kGb18030:
        case CharsetId::kEucTw:
        case CharsetId::kBig5:
        case CharsetId::kCp950:
        case CharsetId::kBig5Hkscs:
        case CharsetId::kEucKr:
        case CharsetId::kCp949:
        case CharsetId::kCp862:
        case CharsetId::kCp866:
        case CharsetId::kCp737:
        case CharsetId::kCp775:
        case CharsetId::kCp852:
        case CharsetId::kCp853:
        case CharsetId::kCp855:
        case CharsetId::kCp857:
        case CharsetId::kCp858:
        case CharsetId::kCp860:
        case CharsetId::kCp861:
        case CharsetId::kCp863:
        case CharsetId::kCp865:
        case CharsetId::kCp869:
        case CharsetId::kCp1125:
        case CharsetId::kCp895:
            return true;
        default:
            return false;
    }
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
