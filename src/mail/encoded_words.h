// Encoded words of header values ("=?charset?B?...?=", "=?charset?Q?...?=") and the test for
// header text that may hold them.
#pragma once

#include <string>
#include <string_view>

#include "mail/charsets.h"

namespace mail {

// Each well-formed word is decoded and converted from its charset to target; white space between
// two words disappears, other text is kept whole; a malformed word stays as it stands.
std::string DecodeEncodedWords(std::string_view header_text, CharsetId target);

// True when the text holds a MIME delimiter other than the underscore, or a control or non-ASCII byte.
bool HasMimeDelimiters(std::string_view text);

}  // namespace mail
