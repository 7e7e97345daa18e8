// Charset names and conversions: the input as a charset name, and its text after the first two
// bytes converted between the two charsets those bytes choose, through the system's iconv and
// through the built-in conversion alone. Text converted into a Unicode form must be of that form.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "mail/charset_conversion.h"
#include "mail/charsets.h"
#include "mail/unicode_coders.h"

namespace {

constexpr auto kCharsetCount = static_cast<unsigned>(mail::CharsetId::kMutf7) + 1;

bool IsSevenBit(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

[[noreturn]] void Fail(const char* what, mail::CharsetId from, mail::CharsetId to, bool with_iconv) {
    std::fprintf(stderr, "charset_fuzzer: %s converting %s to %s%s\n", what,
                 std::string(mail::CharsetToName(from)).c_str(), std::string(mail::CharsetToName(to)).c_str(),
                 with_iconv ? " with iconv" : " without iconv");
    abort();
}

// Well-formed UTF-8 of characters in the Basic Multilingual Plane, which is all that UCS-2 carries.
bool IsUtf8OfUcs2(std::string_view text) {
    const auto decoded = mail::DecodeUnicode(text, mail::UnicodeForm::kUtf8);
    return mail::EncodeUnicode(decoded, mail::UnicodeForm::kUtf8) == text;
}

void ExpectForm(const std::string& converted, mail::CharsetId from, mail::CharsetId to, bool with_iconv) {
    // Equal charsets leave the text alone, whatever it holds.
    if (from == to) return;
    switch (to) {
        case mail::CharsetId::kUtf8:
            if (!IsUtf8OfUcs2(converted)) Fail("malformed UTF-8", from, to, with_iconv);
            break;
        case mail::CharsetId::kUcs2:
        case mail::CharsetId::kUcs2Le:
        case mail::CharsetId::kUtf16:
        case mail::CharsetId::kUtf16Le:
            if (converted.size() % 2 != 0) Fail("an odd number of bytes", from, to, with_iconv);
            break;
        case mail::CharsetId::kUcs4:
        case mail::CharsetId::kUtf32:
            if (converted.size() % 4 != 0) Fail("a partial code unit", from, to, with_iconv);
            break;
        case mail::CharsetId::kUtf7:
        case mail::CharsetId::kMutf7:
            if (!IsSevenBit(converted)) Fail("an eight-bit byte in UTF-7", from, to, with_iconv);
            break;
        default:
            break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const mail::CharsetId named = mail::CharsetFromName(input);
    if (mail::CharsetFromName(mail::CharsetToName(named)) != named) abort();
    if (size < 2) return 0;

    const auto from = static_cast<mail::CharsetId>(data[0] % kCharsetCount);
    const auto to = static_cast<mail::CharsetId>(data[1] % kCharsetCount);
    const std::string_view text = input.substr(2);
    mail::CharsetFromName(text);
    if (const platform::Iconv* iconv = platform::SystemIconv()) {
        ExpectForm(mail::ConvertCharsetText(text, from, to, iconv), from, to, true);
    }
    ExpectForm(mail::ConvertCharsetText(text, from, to, nullptr), from, to, false);
    return 0;
}
