// Text that the pages' forms send on its way into Corvane's files, whose charset may hold fewer
// characters than the page's: what cannot be held is marked, never lost, so a save can refuse it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "mail/charsets.h"
#include "platform/iconv.h"

namespace mail {

// Whether the charset holds the character: it converts to the charset and back to itself.
bool CharsetHolds(CharsetId charset, char32_t character, const platform::Iconv* iconv);

// Text from a form of a UTF-8 page in the files' charset. A character the charset cannot hold
// becomes a decimal character reference, as a browser writes it for a page in that charset, so
// both kinds of page leave the same marks. Text that is not UTF-8 was not typed into such a page
// (a link's value percent-encoded in the files' charset) and is kept as it stands.
std::string FormTextFromUtf8(std::string_view text, CharsetId files_charset, const platform::Iconv* iconv);

// The characters of the decimal character references in the text that the charset cannot hold,
// each once, in the order they first occur: a browser sends such a reference for a character
// its page's charset has no byte for. References of characters the charset holds were typed as
// they stand and are not named.
std::vector<char32_t> UnheldCharacterReferences(std::string_view text, CharsetId files_charset,
                                                const platform::Iconv* iconv);

// The text in pieces: runs that stand as they are, and between them the references of
// UnheldCharacterReferences, each as its character; a form shown again shows what was typed.
struct FormTextPiece {
    std::string_view text;  // the run, or the reference as it stands
    char32_t unheld = 0;    // the character of a reference; 0 for a run
};
std::vector<FormTextPiece> SplitAtUnheldReferences(std::string_view text, CharsetId files_charset,
                                                   const platform::Iconv* iconv);

}  // namespace mail
