// Conversion of text between charsets, through UCS-2 big endian: by the iconv library where it
// can be used, otherwise by the built-in tables and Unicode coders.
#pragma once

#include <string>
#include <string_view>

#include "mail/charsets.h"
#include "platform/iconv.h"

namespace mail {

// Never fails: undecodable input is dropped; what the target cannot hold is transliterated or
// dropped by iconv, or becomes "_" in the built-in conversion.
std::string ConvertCharsetText(std::string_view text, CharsetId from, CharsetId to);

// The same with the iconv library given; without one, only the built-in conversion runs.
std::string ConvertCharsetText(std::string_view text, CharsetId from, CharsetId to,
                               const platform::Iconv* iconv);

// Whether every byte below 128 is the ASCII character in the charset, both ways, in the built-in
// conversion and in iconv's: pure ASCII text then converts between two such charsets unchanged.
// Not so: the Unicode forms other than UTF-8, the ISO-646 variants, the 7-bit and stateful forms,
// the multi-byte sets that put a yen or won sign at the backslash, and the 8-bit sets that remap
// controls or punctuation (VISCII, TCVN, ARMSCII-8, the DOS page 864 with its own percent sign).
bool MapsAsciiToItself(CharsetId id);

// Whether converting the text would give it back unchanged: the same charset, or ASCII between
// two charsets that keep it.
bool ConversionKeepsText(std::string_view text, CharsetId from, CharsetId to);

}  // namespace mail
