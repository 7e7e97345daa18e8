#include "mail/charset_tables.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iostream>
#include <string>

#include "mail/charsets.h"
#include "platform/iconv.h"

namespace {

using mail::CharsetId;

constexpr char32_t kReplacement = 0xFFFD;
constexpr char32_t kNotOneCharacter = 0xFFFFFFFF;

// The byte's character by the C library, an independent source of the code pages: U+FFFD for a
// byte it rejects.
char32_t LibraryCharacter(const platform::Iconv& iconv, std::string_view charset, int byte) {
    const auto ucs4 = iconv.Convert(std::string(1, static_cast<char>(byte)), "UCS-4BE", std::string(charset));
    if (!ucs4 || ucs4->empty()) return kReplacement;
    if (ucs4->size() != 4) return kNotOneCharacter;
    char32_t c = 0;
    for (const char b : *ucs4)
        c = (c << 8) | static_cast<std::uint8_t>(b);
    return c;
}

template <typename Visit>
void ForEachOwnTable(Visit visit) {
    for (int i = 0; i <= static_cast<int>(CharsetId::kMutf7); ++i) {
        const auto id = static_cast<CharsetId>(i);
        if (const mail::ByteTable* table = mail::OwnByteTable(id)) visit(id, *table);
    }
}

// Where a library has another edition of a code page than the published table that ours follows:
// what that edition has at the byte, and what ours has.
struct OtherEdition {
    CharsetId id;
    int byte;
    char32_t library;
    char32_t ours;
};

constexpr OtherEdition kOtherEditions[] = {
    // The C library has the 2003 edition of ISO-8859-7 with the euro sign, drachma sign and
    // ypogegrammeni.
    {CharsetId::kIso8859_7, 0xA4, 0x20AC, kReplacement},
    {CharsetId::kIso8859_7, 0xA5, 0x20AF, kReplacement},
    {CharsetId::kIso8859_7, 0xAA, 0x037A, kReplacement},
    // Windows has the first editions of ISO-8859-7 and ISO-8859-8, and a later one of
    // Windows-1255 with the holam haser.
    {CharsetId::kIso8859_7, 0xA1, 0x02BD, 0x2018},
    {CharsetId::kIso8859_7, 0xA2, 0x02BC, 0x2019},
    {CharsetId::kIso8859_8, 0xAF, 0x203E, 0x00AF},
    {CharsetId::kIso8859_8, 0xFD, kReplacement, 0x200E},
    {CharsetId::kIso8859_8, 0xFE, kReplacement, 0x200F},
    {CharsetId::kWindows1255, 0xCA, 0x05BA, kReplacement},
};

// What ours must have at the byte, given what the library has there.
char32_t Expected(CharsetId id, int byte, char32_t library) {
    for (const OtherEdition& other : kOtherEditions) {
        if (other.id == id && other.byte == byte && other.library == library) return other.ours;
    }
    // Windows gives a byte that its own code pages leave undefined the C1 control of its value.
    const bool windows_page = id >= CharsetId::kWindows1250 && id <= CharsetId::kWindows1258;
    if (windows_page && byte <= 0x9F && library == static_cast<char32_t>(byte)) return kReplacement;
    return library;
}

TEST(CharsetByteTables, AgreeWithTheCLibrarysCodePages) {
    const platform::Iconv* iconv = platform::SystemIconv();
    if (iconv == nullptr) GTEST_SKIP() << "no iconv library";
    std::string missing;
    int compared = 0;
    ForEachOwnTable([&](CharsetId id, const mail::ByteTable& table) {
        if (id == CharsetId::kCp895) return;  // in no C library; see below
        const std::string_view name = mail::CharsetToName(id);
        // Windows has no code page for some of them.
        if (!iconv->Convert("", "UCS-4BE", std::string(name))) {
            missing += " " + std::string(name);
            return;
        }
        ++compared;
        for (int byte = 0x80; byte <= 0xFF; ++byte) {
            EXPECT_EQ(char32_t{table.ToUnicode(static_cast<unsigned char>(byte))},
                      Expected(id, byte, LibraryCharacter(*iconv, name, byte)))
                << name << " byte 0x" << std::hex << byte;
        }
    });
    if (compared == 0) GTEST_SKIP() << "the library has none of the tables' charsets";
    if (!missing.empty()) std::cout << "not in the library:" << missing << "\n";
}

TEST(CharsetByteTables, KamenickyKeepsCodePage437FromB0) {
    const platform::Iconv* iconv = platform::SystemIconv();
    if (iconv == nullptr) GTEST_SKIP() << "no iconv library";
    const mail::ByteTable& table = mail::ByteTableFor(CharsetId::kCp895);
    for (int byte = 0xB0; byte <= 0xFF; ++byte) {
        EXPECT_EQ(char32_t{table.ToUnicode(static_cast<unsigned char>(byte))},
                  LibraryCharacter(*iconv, "CP437", byte))
            << "byte 0x" << std::hex << byte;
    }
}

TEST(CharsetByteTables, HoldTheLettersThatMailNeeds) {
    struct Case {
        CharsetId id;
        unsigned char byte;
        char16_t expected;
    };
    const Case cases[] = {
        {CharsetId::kCp895, 0x80, u'Č'},
        {CharsetId::kCp895, 0x87, u'č'},
        {CharsetId::kCp895, 0x96, u'ů'},
        {CharsetId::kCp895, 0x9B, u'Š'},
        {CharsetId::kCp895, 0xA6, u'Ů'},
        {CharsetId::kCp895, 0xA8, u'š'},
        {CharsetId::kCp895, 0xAD, u'§'},
        {CharsetId::kCp895, 0xB0, u'░'},
        {CharsetId::kIso8859_7, 0xA4, u'\uFFFD'},
        {CharsetId::kIso8859_7, 0xA5, u'\uFFFD'},
        {CharsetId::kIso8859_7, 0xAA, u'\uFFFD'},
        {CharsetId::kIso8859_7, 0xC1, u'Α'},
        {CharsetId::kWindows1252, 0x80, u'€'},
        {CharsetId::kWindows1252, 0x81, u'\uFFFD'},
        {CharsetId::kIso8859_1, 0x80, u'\u0080'},
        {CharsetId::kIso8859_16, 0xA4, u'\u00A4'},  // no table: taken as ISO-8859-1
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << mail::CharsetToName(c.id) << " byte 0x" << std::hex << int{c.byte});
        EXPECT_EQ(mail::ByteTableFor(c.id).ToUnicode(c.byte), c.expected);
    }
}

TEST(CharsetByteTables, FindEachCharacterTheirWayBackAndNoOther) {
    int tables = 0;
    ForEachOwnTable([&](CharsetId id, const mail::ByteTable& table) {
        ++tables;
        SCOPED_TRACE(mail::CharsetToName(id));
        bool defined[0x10000] = {};
        for (int byte = 0x80; byte <= 0xFF; ++byte)
            defined[table.ToUnicode(static_cast<unsigned char>(byte))] = true;
        defined[kReplacement] = false;
        for (char32_t c = 0; c <= 0xFFFF; ++c) {
            const auto byte = table.FromUnicode(static_cast<char16_t>(c));
            if (c < 0x80) {
                EXPECT_EQ(byte, c);
            } else if (!defined[c]) {
                EXPECT_FALSE(byte) << "U+" << std::hex << unsigned{c};
            } else {
                ASSERT_TRUE(byte) << "U+" << std::hex << unsigned{c};
                EXPECT_EQ(table.ToUnicode(*byte), c);
            }
        }
    });
    EXPECT_EQ(tables, 24);
    EXPECT_FALSE(mail::ByteTableFor(CharsetId::kIso8859_7).FromUnicode(u'€'));
    EXPECT_EQ(mail::ByteTableFor(CharsetId::kMac).FromUnicode(u'é'), 0xE9);
    EXPECT_FALSE(mail::ByteTableFor(CharsetId::kMac).FromUnicode(u'Ā'));
}

}  // namespace
