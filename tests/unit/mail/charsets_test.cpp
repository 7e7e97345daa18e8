#include "mail/charsets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using mail::CharsetId;

TEST(CharsetFromName, FindsTheFirstRowListingTheName) {
    struct Case {
        const char* name;
        CharsetId expected;
    };
    const Case cases[] = {
        {"iso-8859-1", CharsetId::kIso8859_1},
        {"Latin1", CharsetId::kIso8859_1},
        {"us-ascii", CharsetId::kIso8859_1},
        {"ANSI_X3.4-1968", CharsetId::kIso8859_1},
        {"850", CharsetId::kIso8859_1},
        {"437", CharsetId::kIso8859_1},
        {"ibm437", CharsetId::kIso8859_1},
        {"utf-8", CharsetId::kUtf8},
        {"utf-7", CharsetId::kUtf7},
        {"ucs-2", CharsetId::kUcs2},
        {"UCS-2BE", CharsetId::kUcs2},
        {"ucs-4le", CharsetId::kUcs2Le},
        {"UCS-4BE", CharsetId::kUcs4},
        {"utf-16be", CharsetId::kUtf16},
        {"utf-16le", CharsetId::kUtf16Le},
        {"utf-32le", CharsetId::kUtf32},
        {"iso_8859-2:1987", CharsetId::kIso8859_2},
        {"ISO-8859-15", CharsetId::kIso8859_15},
        {"iso-8859-8-i", CharsetId::kIso8859_8},
        {"ELOT_928", CharsetId::kIso8859_7},
        {"koi8-r", CharsetId::kKoi8R},
        {"windows-1250", CharsetId::kWindows1250},
        {"cp1251", CharsetId::kWindows1251},
        {"ms-ansi", CharsetId::kWindows1252},
        {"852", CharsetId::kCp852},
        {"cspcp852", CharsetId::kCp852},
        {"Shift_JIS", CharsetId::kShiftJis},
        {"gb2312", CharsetId::kCnGb},
        {"GBK", CharsetId::kCp936},
        {"big5", CharsetId::kBig5},
        {"ks_c_5601-1987", CharsetId::kIsoIr149},
        {"tis620.2533-0", CharsetId::kTis620},
        // The two names outside the table are found anywhere in the name.
        {"KAMENICKY", CharsetId::kCp895},
        {"x-kamenicky", CharsetId::kCp895},
        {"cp895", CharsetId::kCp895},
        {"x-mutf-7", CharsetId::kMutf7},
        {"mUTF-7", CharsetId::kMutf7},
        // A name matches a whole word or the whole list, never a part of a word.
        {"WINDOWS-1258 CP1258", CharsetId::kWindows1258},
        {"CP1250 CP1251", CharsetId::kIso8859_1},
        {"8859-2", CharsetId::kIso8859_1},
        {"LATIN", CharsetId::kIso8859_1},
        {"WINDOWS-125", CharsetId::kIso8859_1},
        {"x-unknown", CharsetId::kIso8859_1},
        {"", CharsetId::kIso8859_1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(mail::CharsetFromName(c.name), c.expected);
    }
}

TEST(CharsetTable, HasItsRowsAndEveryNameLeadsBackToItsOwnRow) {
    const auto rows = mail::CharsetTable();
    EXPECT_EQ(rows.size(), 113u);
    // A name listed in two rows, or one that holds "895", would lead elsewhere.
    for (const auto& row : rows) {
        std::string_view rest = row.names;
        while (!rest.empty()) {
            const std::string_view name = rest.substr(0, rest.find(' '));
            SCOPED_TRACE(std::string(name));
            EXPECT_EQ(mail::CharsetFromName(name), row.id);
            rest.remove_prefix(std::min(rest.size(), name.size() + 1));
        }
    }
}

TEST(CharsetToName, GivesTheCanonicalNameOfTheFirstRow) {
    struct Case {
        CharsetId id;
        const char* expected;
    };
    const Case cases[] = {
        {CharsetId::kIso8859_1, "ISO-8859-1"},   {CharsetId::kUcs2, "ISO-10646-UCS-2"},
        {CharsetId::kUcs2Le, "UCS-2LE"},         {CharsetId::kUcs4, "ISO-10646-UCS-4"},
        {CharsetId::kUtf16, "UTF-16"},           {CharsetId::kUtf32, "UTF-32"},
        {CharsetId::kUtf7, "UNICODE-1-1-UTF-7"}, {CharsetId::kCp852, "852"},
        {CharsetId::kCp1125, "CP1125"},          {CharsetId::kCp895, "CP-895"},
        {CharsetId::kMutf7, "mUTF-7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(mail::CharsetToName(c.id), c.expected);
    }
    for (int i = 0; i <= static_cast<int>(CharsetId::kMutf7); ++i) {
        const auto id = static_cast<CharsetId>(i);
        SCOPED_TRACE(i);
        EXPECT_EQ(mail::CharsetFromName(mail::CharsetToName(id)), id);
    }
}

TEST(CharsetOfCodePage, MapsAnsiCodePages) {
    struct Case {
        int code_page;
        CharsetId expected;
    };
    const Case cases[] = {
        {1250, CharsetId::kWindows1250},  {1252, CharsetId::kWindows1252}, {1258, CharsetId::kWindows1258},
        {874, CharsetId::kIso8859_15},    {20127, CharsetId::kIso8859_1},  {437, CharsetId::kIso8859_1},
        {850, CharsetId::kIso8859_1},     {28591, CharsetId::kIso8859_1},  {28599, CharsetId::kIso8859_9},
        {28605, CharsetId::kIso8859_15},  {38598, CharsetId::kIso8859_8},  {708, CharsetId::kIso8859_6},
        {852, CharsetId::kCp852},         {866, CharsetId::kCp866},        {895, CharsetId::kCp895},
        {932, CharsetId::kCp932},         {1361, CharsetId::kCp1361},      {10000, CharsetId::kMac},
        {10082, CharsetId::kMacCroatian}, {20866, CharsetId::kKoi8R},      {51936, CharsetId::kCnGb},
        {50222, CharsetId::kIso2022Jp2},  {54936, CharsetId::kGb18030},    {65000, CharsetId::kUtf7},
        {65001, CharsetId::kUtf8},        {1249, CharsetId::kWindows1252}, {1259, CharsetId::kWindows1252},
        {28600, CharsetId::kWindows1252}, {0, CharsetId::kWindows1252},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code_page);
        EXPECT_EQ(mail::CharsetOfCodePage(c.code_page), c.expected);
    }
}

}  // namespace
