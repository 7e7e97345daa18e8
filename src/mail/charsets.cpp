// The charset table and the charset of the system's code page.
#include "mail/charsets.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <string>

#include "platform/locale.h"
#include "text/text.h"

namespace mail {
namespace {

using enum CharsetId;

// Aliases are those of the IANA registry and of the C library's iconv. A name listed twice would
// be found in its first row only, so every name appears once.
constexpr CharsetRow kRows[] = {
    {kIso8859_1,
     "ISO-8859-1 CP819 IBM819 ISO-IR-100 ISO8859-1 ISO_8859-1 ISO_8859-1:1987 L1 LATIN1 CSISOLATIN1"},
    {kUtf8, "UTF-8 UTF8 CSUTF8"},
    {kUcs2, "ISO-10646-UCS-2 UCS-2 CSUNICODE"},
    {kUcs2, "UCS-2BE UNICODE-1-1 UNICODEBIG CSUNICODE11"},
    {kUcs2Le, "UCS-2LE UNICODELITTLE"},
    {kUcs4, "ISO-10646-UCS-4 UCS-4 CSUCS4"},
    {kUcs4, "UCS-4BE"},
    {kUcs2Le, "UCS-4LE"},
    {kUtf16, "UTF-16 UTF16"},
    {kUtf16, "UTF-16BE UTF16BE"},
    {kUtf16Le, "UTF-16LE UTF16LE"},
    {kUtf32, "UTF-32 UTF32"},
    {kUtf32, "UTF-32BE UTF32BE"},
    {kUtf32, "UTF-32LE UTF32LE"},
    {kUtf7, "UNICODE-1-1-UTF-7 UTF-7 CSUNICODE11UTF7"},
    {kC99, "C99"},
    {kJava, "JAVA"},
    {kIso8859_1,
     "US-ASCII ANSI_X3.4-1968 ANSI_X3.4-1986 ASCII CP367 IBM367 ISO-IR-6 ISO646-US ISO_646.IRV:1991 US "
     "CSASCII"},
    {kIso8859_2, "ISO-8859-2 ISO-IR-101 ISO8859-2 ISO_8859-2 ISO_8859-2:1987 L2 LATIN2 CSISOLATIN2"},
    {kIso8859_3, "ISO-8859-3 ISO-IR-109 ISO8859-3 ISO_8859-3 ISO_8859-3:1988 L3 LATIN3 CSISOLATIN3"},
    {kIso8859_4, "ISO-8859-4 ISO-IR-110 ISO8859-4 ISO_8859-4 ISO_8859-4:1988 L4 LATIN4 CSISOLATIN4"},
    {kIso8859_5, "ISO-8859-5 CYRILLIC ISO-IR-144 ISO8859-5 ISO_8859-5 ISO_8859-5:1988 CSISOLATINCYRILLIC"},
    {kIso8859_6,
     "ISO-8859-6 ARABIC ASMO-708 ECMA-114 ISO-IR-127 ISO8859-6 ISO_8859-6 ISO_8859-6:1987 CSISOLATINARABIC"},
    {kIso8859_7,
     "ISO-8859-7 ECMA-118 ELOT_928 GREEK GREEK8 ISO-IR-126 ISO8859-7 ISO_8859-7 ISO_8859-7:1987 "
     "CSISOLATINGREEK"},
    {kIso8859_8,
     "ISO-8859-8 HEBREW ISO_8859-8 ISO-IR-138 ISO8859-8 ISO_8859-8:1988 CSISOLATINHEBREW "
     "ISO-8859-8-I"},
    {kIso8859_9, "ISO-8859-9 ISO-IR-148 ISO8859-9 ISO_8859-9 ISO_8859-9:1989 L5 LATIN5 CSISOLATIN5"},
    {kIso8859_10, "ISO-8859-10 ISO-IR-157 ISO8859-10 ISO_8859-10 ISO_8859-10:1992 L6 LATIN6 CSISOLATIN6"},
    {kIso8859_13, "ISO-8859-13 ISO-IR-179 ISO8859-13 ISO_8859-13 L7 LATIN7"},
    {kIso8859_14, "ISO-8859-14 ISO-CELTIC ISO-IR-199 ISO8859-14 ISO_8859-14 ISO_8859-14:1998 L8 LATIN8"},
    {kIso8859_15, "ISO-8859-15 ISO-IR-203 ISO8859-15 ISO_8859-15 ISO_8859-15:1998"},
    {kIso8859_16, "ISO-8859-16 ISO-IR-226 ISO8859-16 ISO_8859-16 ISO_8859-16:2000"},
    {kKoi8R, "KOI8-R CSKOI8R"},
    {kKoi8U, "KOI8-U KOI8U"},
    {kKoi8Ru, "KOI8-RU"},
    {kWindows1250, "WINDOWS-1250 CP1250 MS-EE"},
    {kWindows1251, "WINDOWS-1251 CP1251 MS-CYRL"},
    {kWindows1252, "WINDOWS-1252 CP1252 MS-ANSI"},
    {kWindows1253, "WINDOWS-1253 CP1253 MS-GREEK"},
    {kWindows1254, "WINDOWS-1254 CP1254 MS-TURK"},
    {kWindows1255, "WINDOWS-1255 CP1255 MS-HEBR"},
    {kWindows1256, "WINDOWS-1256 CP1256 MS-ARAB"},
    {kWindows1257, "WINDOWS-1257 CP1257 WINBALTRIM"},
    {kWindows1258, "WINDOWS-1258 CP1258"},
    {kIso8859_1, "850 CP850 IBM850 CSPC850MULTILINGUAL"},
    {kCp862, "862 CP862 IBM862 CSPC862LATINHEBREW"},
    {kCp866, "866 CP866 IBM866 CSIBM866"},
    {kMac, "MAC MACINTOSH MACROMAN CSMACINTOSH"},
    {kMacCentralEurope, "MACCENTRALEUROPE MAC-CENTRALEUROPE"},
    {kMacIceland, "MACICELAND MAC-IS"},
    {kMacCroatian, "MACCROATIAN"},
    {kMacRomania, "MACROMANIA"},
    {kMacCyrillic, "MACCYRILLIC MAC-CYRILLIC"},
    {kMacUkraine, "MACUKRAINE MACUKRAINIAN"},
    {kMacGreek, "MACGREEK"},
    {kMacTurkish, "MACTURKISH"},
    {kMacHebrew, "MACHEBREW"},
    {kMacArabic, "MACARABIC"},
    {kMacThai, "MACTHAI"},
    {kHpRoman8, "HP-ROMAN8 R8 ROMAN8 CSHPROMAN8"},
    {kNextStep, "NEXTSTEP"},
    {kArmscii8, "ARMSCII-8 ARMSCII8"},
    {kGeorgianAcademy, "GEORGIAN-ACADEMY"},
    {kGeorgianPs, "GEORGIAN-PS"},
    {kKoi8T, "KOI8-T"},
    {kMuleLao1, "MULELAO-1"},
    {kCp1133, "CP1133 IBM-CP1133"},
    {kTis620, "TIS-620 TIS620 TIS620-0 TIS620.2529-1 TIS620.2533-0 ISO-IR-166"},
    {kCp874, "CP874 WINDOWS-874"},
    {kViscii, "VISCII VISCII1.1-1 CSVISCII"},
    {kTcvn, "TCVN TCVN-5712 TCVN5712-1 TCVN5712-1:1993"},
    {kIsoIr14, "ISO-IR-14 ISO646-JP JIS_C6220-1969-RO JP CSISO14JISC6220RO"},
    {kJisX0201_1976, "JISX0201-1976 JIS_X0201 X0201 CSHALFWIDTHKATAKANA"},
    {kIsoIr87,
     "ISO-IR-87 JIS0208 JIS_C6226-1983 JIS_X0208 JIS_X0208-1983 JIS_X0208-1990 X0208 CSISO87JISX0208"},
    {kIsoIr159, "ISO-IR-159 JIS_X0212 JIS_X0212-1990 JIS_X0212.1990-0 X0212 CSISO159JISX02121990"},
    {kCn, "CN GB_1988-80 ISO-IR-57 ISO646-CN CSISO57GB1988"},
    {kChinese, "CHINESE GB_2312-80 ISO-IR-58 CSISO58GB231280"},
    {kCnGbIsoIr165, "CN-GB-ISOIR165 ISO-IR-165"},
    {kIsoIr149, "ISO-IR-149 KOREAN KSC_5601 KS_C_5601-1987 KS_C_5601-1989 CSKSC56011987"},
    {kEucJp, "EUC-JP EUCJP UJIS EXTENDED_UNIX_CODE_PACKED_FORMAT_FOR_JAPANESE CSEUCPKDFMTJAPANESE"},
    {kShiftJis, "SHIFT-JIS SHIFT_JIS SJIS MS_KANJI CSSHIFTJIS"},
    {kCp932, "CP932 MS932 WINDOWS-31J CSWINDOWS31J"},
    {kIso2022Jp, "ISO-2022-JP ISO2022JP CSISO2022JP"},
    {kIso2022Jp1, "ISO-2022-JP-1"},
    {kIso2022Jp2, "ISO-2022-JP-2 ISO2022JP2 CSISO2022JP2"},
    {kCnGb, "CN-GB EUC-CN EUCCN GB2312 CSGB2312"},
    {kCp936, "CP936 GBK MS936 WINDOWS-936"},
    {kGb18030, "GB18030"},
    {kIso2022Cn, "ISO-2022-CN ISO2022CN CSISO2022CN"},
    {kIso2022CnExt, "ISO-2022-CN-EXT ISO2022CNEXT"},
    {kHz, "HZ HZ-GB-2312"},
    {kEucTw, "EUC-TW EUCTW CSEUCTW"},
    {kBig5, "BIG5 BIG-5 BIG-FIVE BIGFIVE CN-BIG5 CSBIG5"},
    {kCp950, "CP950"},
    {kBig5Hkscs, "BIG5-HKSCS BIG5HKSCS"},
    {kEucKr, "EUC-KR EUCKR CSEUCKR"},
    {kCp949, "CP949 UHC"},
    {kCp1361, "CP1361 JOHAB"},
    {kIso2022Kr, "ISO-2022-KR ISO2022KR CSISO2022KR"},
    {kIso8859_1, "437 CP437 IBM437 CSPC8CODEPAGE437"},
    {kCp737, "CP737"},
    {kCp775, "CP775 IBM775 CSPC775BALTIC"},
    {kCp852, "852 CP852 IBM852 CSPCP852"},
    {kCp853, "CP853"},
    {kCp855, "855 CP855 IBM855 CSIBM855"},
    {kCp857, "857 CP857 IBM857 CSIBM857"},
    {kCp858, "CP858 IBM858 CSPC858MULTILINGUAL"},
    {kCp860, "860 CP860 IBM860 CSIBM860"},
    {kCp861, "861 CP861 IBM861 CP-IS CSIBM861"},
    {kCp863, "863 CP863 IBM863 CSIBM863"},
    {kCp864, "CP864 IBM864 CSIBM864"},
    {kCp865, "865 CP865 IBM865 CSIBM865"},
    {kCp869, "869 CP869 IBM869 CP-GR CSIBM869"},
    {kCp1125, "CP1125"},
};
static_assert(std::size(kRows) == 113);

constexpr std::size_t kIdCount = static_cast<std::size_t>(kMutf7) + 1;

constexpr std::size_t Index(CharsetId id) {
    return static_cast<std::size_t>(id);
}

// The canonical name of each id, worked out once at compile time so that naming takes no search.
constexpr auto kNames = [] {
    std::array<std::string_view, kIdCount> names{};
    for (const CharsetRow& row : kRows) {
        std::string_view& name = names[Index(row.id)];
        if (name.empty()) name = row.names.substr(0, row.names.find(' '));
    }
    names[Index(kCp895)] = "CP-895";
    names[Index(kMutf7)] = "mUTF-7";
    return names;
}();
static_assert(std::find(kNames.begin(), kNames.end(), std::string_view{}) == kNames.end(),
              "every id has a row");

// Every name a row lists, and the row's whole list of names, which names it too.
struct NamedCharset {
    std::string_view name;
    std::size_t row;  // the first row that lists the name is the one that counts
    CharsetId id;
};

constexpr std::size_t CountNames() {
    std::size_t count = 0;
    for (const CharsetRow& row : kRows) {
        count += 1 + static_cast<std::size_t>(std::count(row.names.begin(), row.names.end(), ' '));
        if (row.names.find(' ') != std::string_view::npos) ++count;
    }
    return count;
}

// Sorted by name, and by row where a name is listed twice, so that a search by name is a
// binary one: every part of every message looks its charset up.
constexpr auto kNamesInOrder = [] {
    std::array<NamedCharset, CountNames()> names{};
    std::size_t count = 0;
    for (std::size_t row = 0; row < std::size(kRows); ++row) {
        std::string_view rest = kRows[row].names;
        if (rest.find(' ') != std::string_view::npos) names[count++] = {rest, row, kRows[row].id};
        for (;;) {
            const std::size_t blank = rest.find(' ');
            names[count++] = {rest.substr(0, blank), row, kRows[row].id};
            if (blank == std::string_view::npos) break;
            rest.remove_prefix(blank + 1);
        }
    }
    std::sort(names.begin(), names.end(), [](const NamedCharset& a, const NamedCharset& b) {
        return a.name < b.name || (a.name == b.name && a.row < b.row);
    });
    return names;
}();

}  // namespace

std::span<const CharsetRow> CharsetTable() {
    return kRows;
}

CharsetId CharsetFromName(std::string_view name) {
    const std::string upper = text::ToUpper(name);
    if (upper.find("KAMENICKY") != std::string::npos || upper.find("895") != std::string::npos) return kCp895;
    if (upper.find("MUTF-7") != std::string::npos) return kMutf7;
    const std::string_view wanted = upper;
    const auto found =
        std::lower_bound(kNamesInOrder.begin(), kNamesInOrder.end(), wanted,
                         [](const NamedCharset& named, std::string_view key) { return named.name < key; });
    return found != kNamesInOrder.end() && found->name == wanted ? found->id : kIso8859_1;
}

std::string_view CharsetToName(CharsetId id) {
    return Index(id) < kNames.size() ? kNames[Index(id)] : kNames[Index(kIso8859_1)];
}

CharsetId CharsetOfCodePage(int code_page) {
    static_assert(Index(kWindows1258) - Index(kWindows1250) == 8);
    if (code_page >= 1250 && code_page <= 1258)
        return static_cast<CharsetId>(Index(kWindows1250) + static_cast<std::size_t>(code_page - 1250));
    switch (code_page) {
        case 28591:
        case 20127:
        case 437:
        case 850:
            return kIso8859_1;
        case 28592:
            return kIso8859_2;
        case 28593:
            return kIso8859_3;
        case 28594:
            return kIso8859_4;
        case 28595:
            return kIso8859_5;
        case 28596:
        case 708:
            return kIso8859_6;
        case 28597:
            return kIso8859_7;
        case 28598:
        case 38598:
            return kIso8859_8;
        case 28599:
            return kIso8859_9;
        case 28605:
        case 874:  // deliberately not CP874
            return kIso8859_15;
        case 737:
            return kCp737;
        case 775:
            return kCp775;
        case 852:
            return kCp852;
        case 855:
            return kCp855;
        case 857:
            return kCp857;
        case 858:
            return kCp858;
        case 860:
            return kCp860;
        case 861:
            return kCp861;
        case 862:
            return kCp862;
        case 863:
            return kCp863;
        case 864:
            return kCp864;
        case 865:
            return kCp865;
        case 866:
            return kCp866;
        case 869:
            return kCp869;
        case 895:
            return kCp895;
        case 932:
            return kCp932;
        case 936:
            return kCp936;
        case 949:
            return kCp949;
        case 950:
            return kCp950;
        case 1361:
            return kCp1361;
        case 10000:
            return kMac;
        case 10004:
            return kMacArabic;
        case 10005:
            return kMacHebrew;
        case 10006:
            return kMacGreek;
        case 10007:
            return kMacCyrillic;
        case 10010:
            return kMacRomania;
        case 10017:
            return kMacUkraine;
        case 10021:
            return kMacThai;
        case 10029:
            return kMacCentralEurope;
        case 10079:
            return kMacIceland;
        case 10081:
            return kMacTurkish;
        case 10082:
            return kMacCroatian;
        case 20866:
            return kKoi8R;
        case 21866:
            return kKoi8U;
        case 20932:
            return kIsoIr87;
        case 20936:
        case 51936:
            return kCnGb;
        case 50220:
            return kIso2022Jp;
        case 50221:
            return kIso2022Jp1;
        case 50222:
            return kIso2022Jp2;
        case 50225:
            return kIso2022Kr;
        case 50227:
            return kIso2022Cn;
        case 50229:
            return kIso2022CnExt;
        case 51932:
            return kEucJp;
        case 51949:
            return kEucKr;
        case 52936:
            return kHz;
        case 54936:
            return kGb18030;
        case 65000:
            return kUtf7;
        case 65001:
            return kUtf8;
        default:
            return kWindows1252;
    }
}

CharsetId CurrentCharset() {
    return CharsetOfCodePage(platform::AnsiCodePage());
}

}  // namespace mail
