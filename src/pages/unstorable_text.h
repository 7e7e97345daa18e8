// The refusal of form text that Corvane's files cannot store: a character their charset has no
// byte for reaches the server as a character reference, and storing that would write the
// reference, not the character.
#pragma once

#include <initializer_list>
#include <string_view>

#include "http/params.h"
#include "pages/html.h"
#include "pages/page_request.h"

namespace pages {

// A form field that a save writes into Corvane's files, and how a refusal names it.
struct StoredField {
    std::string_view name;  // every parameter of that name
    Markup label;           // "The full name"
    bool secret = false;    // a password: its characters are not shown
};

// The red "Unable to save: " line naming the characters that the fields hold and the files'
// charset cannot; empty when the files can hold every field.
Html UnstorableTextRefusal(const PageRequest& request, const http::Params& params,
                           std::initializer_list<StoredField> fields);

}  // namespace pages
