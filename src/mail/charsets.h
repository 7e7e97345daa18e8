// Charset names and ids: the table that mail's charset names are looked up in, and the charset of
// the system's code page.
#pragma once

#include <span>
#include <string_view>

#include "mail/charset_facts.h"

namespace mail {

// The facts of a charset, from its generated row (tools/charset-tables/charsets.py). Rows of the
// name table that share an id are one charset: US-ASCII, 850 and 437 are ISO-8859-1; UCS-2BE is
// ISO-10646-UCS-2; UCS-4LE is UCS-2LE; UCS-4BE is ISO-10646-UCS-4; UTF-16BE is UTF-16; UTF-32BE
// and UTF-32LE are UTF-32. CP-895 and mUTF-7 stand outside the table.
const CharsetFacts& CharsetFactsOf(CharsetId id);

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
