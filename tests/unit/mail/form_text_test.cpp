#include "mail/form_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/iconv.h"

namespace {

using mail::CharsetId;

// Both the system's converter and the built-in tables must come to the same text.
const platform::Iconv* const kConverters[] = {platform::SystemIconv(), nullptr};

std::string ConverterName(const platform::Iconv* iconv) {
    return iconv ? "system converter" : "built-in tables";
}

struct FormCase {
    const char* label;
    std::string typed;  // UTF-8, as a UTF-8 page's form sends it
    CharsetId files;
    std::string stored;
};

const FormCase kFormCases[] = {
    {"Latin-2 name into Windows-1250", "Pawe\xC5\x82 Zieli\xC5\x84ski", CharsetId::kWindows1250,
     "Pawe\xB3 Zieli\xF1ski"},
    {"Latin-2 name into ISO-8859-2", "\xC5\x81\xC3\xB3\x64\xC5\xBA", CharsetId::kIso8859_2,
     "\xA3\xF3\x64\xBC"},
    {"Cyrillic name into Windows-1251",
     "\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD \xD0\x9F\xD0\xB5\xD1\x82\xD1\x80\xD0\xBE\xD0\xB2",
     CharsetId::kWindows1251, "\xC8\xE2\xE0\xED \xCF\xE5\xF2\xF0\xEE\xE2"},
    {"Cyrillic name into KOI8-R", "\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD", CharsetId::kKoi8R, "\xE9\xD7\xC1\xCE"},
    {"Western text into Windows-1252", "Caf\xC3\xA9 \xE2\x82\xAC", CharsetId::kWindows1252, "Caf\xE9 \x80"},
    {"ASCII stays", "plain text, 100% & more", CharsetId::kWindows1250, "plain text, 100% & more"},
    {"UTF-8 files take everything", "\xC5\x82 \xF0\x9F\x98\x80", CharsetId::kUtf8,
     "\xC5\x82 \xF0\x9F\x98\x80"},
    // What the files cannot hold is marked as a browser marks it, and the rest still converts.
    {"Polish letters Windows-1252 lacks", "Pawe\xC5\x82 Zieli\xC5\x84ski \xC3\xA9", CharsetId::kWindows1252,
     "Pawe&#322; Zieli&#324;ski \xE9"},
    {"Cyrillic in Windows-1250", "\xD0\xAF \xC5\x82", CharsetId::kWindows1250, "&#1071; \xB3"},
    {"beyond the first plane",
     "a\xF0\x9F\x98\x80"
     "b",
     CharsetId::kWindows1251, "a&#128512;b"},
    // Not UTF-8: a link's value percent-encoded in the files' charset.
    {"files' charset already", "caf\xE9", CharsetId::kWindows1252, "caf\xE9"},
    {"a cut sequence", "\xC5", CharsetId::kWindows1250, "\xC5"},
    {"an encoded surrogate", "\xED\xA0\x80", CharsetId::kWindows1250, "\xED\xA0\x80"},
};

TEST(FormTextFromUtf8, ConvertsIntoTheFilesCharsetAndMarksWhatItCannotHold) {
    for (const auto* iconv : kConverters) {
        for (const auto& c : kFormCases) {
            SCOPED_TRACE(ConverterName(iconv) + ": " + c.label);
            EXPECT_EQ(mail::FormTextFromUtf8(c.typed, c.files, iconv), c.stored);
        }
    }
}

struct ReferenceCase {
    const char* label;
    std::string text;
    CharsetId files;
    std::vector<char32_t> unheld;
};

const ReferenceCase kReferenceCases[] = {
    {"a browser's marks on a Windows-1252 page",
     "Pawe&#322; Zieli&#324;ski",
     CharsetId::kWindows1252,
     {0x142, 0x144}},
    {"each character once, in order", "&#1071;&#322;&#1071;", CharsetId::kWindows1252, {0x42F, 0x142}},
    {"characters the files hold were typed so", "Pawe&#322; &#233; &#65;", CharsetId::kWindows1250, {}},
    {"Cyrillic on a Windows-1251 installation", "&#1071;", CharsetId::kWindows1251, {}},
    {"beyond the first plane", "&#128512;", CharsetId::kWindows1250, {0x1F600}},
    {"UTF-8 files hold everything", "&#322;&#128512;", CharsetId::kUtf8, {}},
    {"not references as browsers write them",
     "&#x142; &#322 &#; &#99999999; &#55296; & #322;",
     CharsetId::kWindows1252,
     {}},
};

TEST(UnheldCharacterReferences, NamesWhatTheFilesCannotHold) {
    for (const auto* iconv : kConverters) {
        for (const auto& c : kReferenceCases) {
            SCOPED_TRACE(ConverterName(iconv) + ": " + c.label);
            EXPECT_EQ(mail::UnheldCharacterReferences(c.text, c.files, iconv), c.unheld);
        }
    }
}

TEST(CharsetHolds, RefusesLookAlikes) {
    for (const auto* iconv : kConverters) {
        SCOPED_TRACE(ConverterName(iconv));
        EXPECT_TRUE(mail::CharsetHolds(CharsetId::kWindows1252, U'\u20AC', iconv));
        // A transliteration to "l", a best fit or the built-in "_" is not the letter.
        EXPECT_FALSE(mail::CharsetHolds(CharsetId::kWindows1252, U'\u0142', iconv));
        EXPECT_FALSE(mail::CharsetHolds(CharsetId::kWindows1252, U'\uFB01', iconv));
        EXPECT_FALSE(mail::CharsetHolds(CharsetId::kWindows1250, U'\uFFFD', iconv));
        EXPECT_TRUE(mail::CharsetHolds(CharsetId::kWindows1252, U'_', iconv));
    }
}

}  // namespace
