// Charset names and ids: the table that mail's charset names are looked up in, and the charset of
// the system's code page.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace mail {

// One charset of the table. Rows that share an id are one charset: US-ASCII, 850 and 437 are
// ISO-8859-1; UCS-2BE is ISO-10646-UCS-2; UCS-4LE is UCS-2LE; UCS-4BE is ISO-10646-UCS-4;
// UTF-16BE is UTF-16; UTF-32BE and UTF-32LE are UTF-32. CP-895 and mUTF-7 stand outside the table.
enum class CharsetId : std::uint8_t {
    kIso8859_1,
    kUtf8,
    kUcs2,    // ISO-10646-UCS-2, UCS-2BE
    kUcs2Le,  // UCS-2LE, UCS-4LE
    kUcs4,    // ISO-10646-UCS-4, UCS-4BE
    kUtf16,   // UTF-16, UTF-16BE
    kUtf16Le,
    kUtf32,  // UTF-32, UTF-32BE, UTF-32LE
    kUtf7,   // UNICODE-1-1-UTF-7
    kC99,
    kJava,
    kIso8859_2,
    kIso8859_3,
    kIso8859_4,
    kIso8859_5,
    kIso8859_6,
    kIso8859_7,
    kIso8859_8,
    kIso8859_9,
    kIso8859_10,
    kIso8859_13,
    kIso8859_14,
    kIso8859_15,
    kIso8859_16,
    kKoi8R,
    kKoi8U,
    kKoi8Ru,
    kWindows1250,
    kWindows1251,
    kWindows1252,
    kWindows1253,
    kWindows1254,
    kWindows1255,
    kWindows1256,
    kWindows1257,
    kWindows1258,
    kCp862,
    kCp866,
    kMac,
    kMacCentralEurope,
    kMacIceland,
    kMacCroatian,
    kMacRomania,
    kMacCyrillic,
    kMacUkraine,
    kMacGreek,
    kMacTurkish,
    kMacHebrew,
    kMacArabic,
    kMacThai,
    kHpRoman8,
    kNextStep,
    kArmscii8,
    kGeorgianAcademy,
    kGeorgianPs,
    kKoi8T,
    kMuleLao1,
    kCp1133,
    kTis620,
    kCp874,
    kViscii,
    kTcvn,
    kIsoIr14,
    kJisX0201_1976,
    kIsoIr87,
    kIsoIr159,
    kCn,
    kChinese,
    kCnGbIsoIr165,
    kIsoIr149,
    kEucJp,
    kShiftJis,
    kCp932,
    kIso2022Jp,
    kIso2022Jp1,
    kIso2022Jp2,
    kCnGb,
    kCp936,
    kGb18030,
    kIso2022Cn,
    kIso2022CnExt,
    kHz,
    kEucTw,
    kBig5,
    kCp950,
    kBig5Hkscs,
    kEucKr,
    kCp949,
    kCp1361,
    kIso2022Kr,
    kCp737,
    kCp775,
    kCp852,
    kCp853,
    kCp855,
    kCp857,
    kCp858,
    kCp860,
    kCp861,
    kCp863,
    kCp864,
    kCp865,
    kCp869,
    kCp1125,
    kCp895,  // Kamenicky
    kMutf7,  // the modified UTF-7 of IMAP folder names
};

// One row of the charset table: its id and its names, blank-separated, the canonical name first.
struct CharsetRow {
    CharsetId id;
    std::string_view names;
};

// The rows in the order they are searched.
std::span<const CharsetRow> CharsetTable();

// Upper-cased; a name holding "KAMENICKY" or "895" is CP-895, one holding "MUTF-7" is mUTF-7;
// otherwise the first row that lists the name; no match is ISO-8859-1.
CharsetId CharsetFromName(std::string_view name);

// "CP-895" and "mUTF-7" for those two; otherwise the canonical name of the first row with the id.
std::string_view CharsetToName(CharsetId id);

// The charset of a Windows ANSI code page; unknown pages give WINDOWS-1252.
CharsetId CharsetOfCodePage(int code_page);

// The charset of the system's code page.
CharsetId CurrentCharset();

}  // namespace mail
