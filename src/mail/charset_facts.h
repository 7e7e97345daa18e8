// The shape of the facts that the generated rows of charset_rows.h give of each charset.
#pragma once

#include <string_view>

#include "mail/charset_id.h"
#include "mail/unicode_coders.h"

namespace mail {

struct CharsetFacts {
    std::string_view name;  // canonical
    // Whether every byte below 128 is the ASCII character, both ways, in the built-in conversion
    // and in iconv's: pure ASCII text then converts between two such charsets unchanged.
    bool maps_ascii = false;
    // The built-in conversion's form of a Unicode charset; kNone for a byte charset.
    UnicodeForm form;
};

// One row of the name table: its id and its names, blank-separated, the canonical name first.
struct CharsetRow {
    CharsetId id;
    std::string_view names;
};

// A Windows ANSI code page and the charset it stands for.
struct CodePageCharset {
    int code_page;
    CharsetId id;
};

}  // namespace mail
