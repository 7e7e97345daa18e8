// The system's code pages as charset converters. The system is never trusted: every call's count
// is checked against the room it was given, invalid input is refused (MB_ERR_INVALID_CHARS) and a
// character without its own byte form is refused too (WC_NO_BEST_FIT_CHARS with the default
// character's report), and the shared piece loop drops what is refused.
#include "platform/win32/code_pages.h"

#include <windows.h>

#include <algorithm>
#include <climits>
#include <iterator>

#include "platform/iconv.h"

namespace platform::win32 {
namespace {

struct NamedCodePage {
    std::string_view names;  // blank-separated, upper case
    CodePage page;
};

// The charsets of mail that a Windows code page serves, by the names the charset table gives them
// and their usual aliases. A few are served by a superset, as every Windows program reads them:
// GB2312 by GBK (936), Big5 by 950, EUC-KR by 949, Shift_JIS by 932, TIS-620 by 874. ISO-8859-10,
// -14 and -16 have no code page.
constexpr NamedCodePage kCodePages[] = {
    {"US-ASCII ASCII", {20127}},
    {"ISO-8859-1 LATIN1 L1", {28591}},
    {"ISO-8859-2 LATIN2 L2", {28592}},
    {"ISO-8859-3 LATIN3 L3", {28593}},
    {"ISO-8859-4 LATIN4 L4", {28594}},
    {"ISO-8859-5", {28595}},
    {"ISO-8859-6", {28596}},
    {"ISO-8859-7", {28597}},
    {"ISO-8859-8", {28598}},
    {"ISO-8859-9 LATIN5 L5", {28599}},
    {"ISO-8859-13", {28603}},
    {"ISO-8859-15", {28605}},
    {"KOI8-R", {20866}},
    {"KOI8-U", {21866}},
    {"WINDOWS-1250 CP1250", {1250}},
    {"WINDOWS-1251 CP1251", {1251}},
    {"WINDOWS-1252 CP1252", {1252}},
    {"WINDOWS-1253 CP1253", {1253}},
    {"WINDOWS-1254 CP1254", {1254}},
    {"WINDOWS-1255 CP1255", {1255}},
    {"WINDOWS-1256 CP1256", {1256}},
    {"WINDOWS-1257 CP1257", {1257}},
    {"WINDOWS-1258 CP1258", {1258}},
    {"CP874 WINDOWS-874 TIS-620", {874}},
    {"437 CP437", {437}},
    {"CP737", {737}},
    {"CP775", {775}},
    {"850 CP850", {850}},
    {"852 CP852", {852}},
    {"855 CP855", {855}},
    {"857 CP857", {857}},
    {"CP858", {858}},
    {"860 CP860", {860}},
    {"861 CP861", {861}},
    {"862 CP862", {862}},
    {"863 CP863", {863}},
    {"CP864", {864}},
    {"865 CP865", {865}},
    {"866 CP866", {866}},
    {"869 CP869", {869}},
    {"MAC MACINTOSH MACROMAN", {10000}},
    {"MACARABIC", {10004}},
    {"MACHEBREW", {10005}},
    {"MACGREEK", {10006}},
    {"MACCYRILLIC", {10007}},
    {"MACROMANIA", {10010}},
    {"MACUKRAINE", {10017}},
    {"MACTHAI", {10021}},
    {"MACCENTRALEUROPE", {10029}},
    {"MACICELAND", {10079}},
    {"MACTURKISH", {10081}},
    {"MACCROATIAN", {10082}},
    {"CP932 SHIFT-JIS SHIFT_JIS", {932}},
    {"EUC-JP", {20932}},
    {"CP936 GBK CN-GB GB2312", {936}},
    {"GB18030", {54936}},
    {"CP950 BIG5", {950}},
    {"CP949 EUC-KR", {949}},
    {"CP1361 JOHAB", {1361}},
    {"UTF-8", {CP_UTF8}},
    {"UNICODE-1-1-UTF-7 UTF-7", {CP_UTF7, true}},
    {"ISO-2022-JP", {50220, true, true}},
    {"ISO-2022-KR", {50225, true, true}},
    {"ISO-2022-CN", {50227, true, true}},
};

char AsciiUpper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool SameName(std::string_view listed, std::string_view name) {
    return listed.size() == name.size() &&
           std::equal(listed.begin(), listed.end(), name.begin(),
                      [](char upper, char c) { return upper == AsciiUpper(c); });
}

bool Lists(std::string_view names, std::string_view name) {
    while (!names.empty()) {
        const std::size_t blank = names.find(' ');
        if (SameName(names.substr(0, blank), name)) return true;
        if (blank == std::string_view::npos) break;
        names.remove_prefix(blank + 1);
    }
    return false;
}

// The bytes of the longest character, as the system reports them; a multi-byte page that
// reports nothing useful is taken at the longest any page has.
std::size_t LongestCharacter(unsigned code_page) {
    CPINFO info{};
    if (!GetCPInfo(code_page, &info) || info.MaxCharSize < 1 || info.MaxCharSize > 4) return 4;
    return info.MaxCharSize;
}

// Never more UTF-16 units than bytes, in any code page.
bool DecodePiece(unsigned code_page, std::string_view piece, std::wstring& out) {
    const int length = static_cast<int>(piece.size());
    const std::size_t start = out.size();
    out.resize(start + piece.size());
    const int made = MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, piece.data(), length,
                                         out.data() + start, length);
    if (made <= 0 || made > length) {
        out.resize(start);
        return false;
    }
    out.resize(start + static_cast<std::size_t>(made));
    return true;
}

// Never more than four bytes for one UTF-16 unit, in any code page.
bool EncodePiece(unsigned code_page, std::wstring_view piece, std::string& out) {
    const int length = static_cast<int>(piece.size());
    const int room = 4 * length;
    const std::size_t start = out.size();
    out.resize(start + static_cast<std::size_t>(room));
    // UTF-8 and GB18030 hold every character and refuse only lone surrogates, which they report
    // as invalid; the other pages report a character they had to replace.
    const bool holds_everything = code_page == CP_UTF8 || code_page == 54936;
    BOOL replaced = FALSE;
    const int made = WideCharToMultiByte(
        code_page, holds_everything ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS, piece.data(), length,
        out.data() + start, room, nullptr, holds_everything ? nullptr : &replaced);
    if (made <= 0 || made > room || replaced) {
        out.resize(start);
        return false;
    }
    out.resize(start + static_cast<std::size_t>(made));
    return true;
}

bool IsSurrogate(wchar_t c) {
    return c >= 0xD800 && c <= 0xDFFF;
}

// Larger texts than this are not handed to a call that must take them whole.
constexpr std::size_t kLargestWhole = INT_MAX / 4;

// The stateful pages are 7-bit forms: a byte with the high bit set belongs to none of them, and
// is dropped before the system sees it; what the system could not decode comes back as U+FFFD,
// which is dropped too.
std::wstring DecodeWhole(unsigned code_page, std::string_view bytes) {
    std::string seven_bit;
    std::copy_if(bytes.begin(), bytes.end(), std::back_inserter(seven_bit),
                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (seven_bit.empty() || seven_bit.size() > kLargestWhole) return {};
    const int length = static_cast<int>(seven_bit.size());
    std::wstring out(seven_bit.size(), L'\0');
    const int made = MultiByteToWideChar(code_page, 0, seven_bit.data(), length, out.data(), length);
    if (made <= 0 || made > length) return {};
    out.resize(static_cast<std::size_t>(made));
    std::erase(out, L'\uFFFD');
    return out;
}

// UTF-7 holds every character; a lone surrogate is no character and is dropped first.
std::string EncodeWhole(unsigned code_page, std::wstring_view text) {
    std::wstring characters;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            characters += c;
            characters += text[++i];
        } else if (!IsSurrogate(c)) {
            characters += c;
        }
    }
    if (characters.empty() || characters.size() > kLargestWhole) return {};
    const int length = static_cast<int>(characters.size());
    const int needed =
        WideCharToMultiByte(code_page, 0, characters.data(), length, nullptr, 0, nullptr, nullptr);
    if (needed <= 0) return {};
    std::string out(static_cast<std::size_t>(needed), '\0');
    const int made =
        WideCharToMultiByte(code_page, 0, characters.data(), length, out.data(), needed, nullptr, nullptr);
    if (made <= 0 || made > needed) return {};
    out.resize(static_cast<std::size_t>(made));
    return out;
}

}  // namespace

std::optional<CodePage> CodePageOfCharset(std::string_view name) {
    for (const NamedCodePage& named : kCodePages) {
        if (!Lists(named.names, name)) continue;
        if (!IsValidCodePage(named.page.number)) return std::nullopt;
        return named.page;
    }
    return std::nullopt;
}

std::wstring DecodeCodePage(const CodePage& page, std::string_view bytes, std::size_t skip_unit) {
    if (page.stateful) return DecodeWhole(page.number, bytes);
    std::wstring out;
    ConvertByPieces<char>(bytes, LongestCharacter(page.number), skip_unit,
                          [&](std::string_view piece) { return DecodePiece(page.number, piece, out); });
    return out;
}

std::optional<std::string> EncodeCodePage(const CodePage& page, std::wstring_view text) {
    if (page.decode_only) return std::nullopt;
    if (page.stateful) return EncodeWhole(page.number, text);
    std::string out;
    // A surrogate pair is the longest character; a lone surrogate is refused and dropped.
    ConvertByPieces<wchar_t>(text, 2, 1,
                             [&](std::wstring_view piece) { return EncodePiece(page.number, piece, out); });
    return out;
}

}  // namespace platform::win32
