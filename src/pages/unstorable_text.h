// The refusal of form text that Corvane's files cannot store: a character their charset has no
// byte for reaches the server as a character reference, and storing that would write the
// reference, not the character.
#pragma once

#include <initializer_list>
#include <string_view>

#include "http/params.h"
#include "pages/html.h"
#include "pages/page_request.h"
#include "pages/save_outcome.h"

namespace pages {

// A form field that a save writes into Corvane's files, and how a refusal names it.
struct StoredField {
    std::string_view name;  // every parameter of that name
    Markup label;           // "The full name"
    bool secret = false;    // a password: its characters are not shown
};

// The refusal, with its red "Unable to save: " line, that names the characters that the fields
// hold and the files' charset cannot, about the first field holding one; not refused when the
// files can hold every field.
SaveOutcome UnstorableTextRefusal(const PageRequest& request, const http::Params& params,
                                  std::initializer_list<StoredField> fields);

// A value as the form sent it, to be shown in the form again: escaped, but for the references
// that stand for characters the files' charset cannot hold, which show as those characters, as
// they were typed.
Html TypedText(const PageRequest& request, std::string_view value);

}  // namespace pages
