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
// conversion and in iconv's, as its row says: pure ASCII text then converts between two such
// charsets unchanged.
bool MapsAsciiToItself(CharsetId id);

// Whether converting the text would give it back unchanged: the same charset, or ASCII between
// two charsets that keep it.
bool ConversionKeepsText(std::string_view text, CharsetId from, CharsetId to);

}  // namespace mail
