// The refusal of form text that Corvane's files cannot store: a control character, whose line
// end would start a line of its own in a line-based file; and a character their charset has no
// byte for, which reaches the server as a character reference, so that storing it would write the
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
    // What of the control characters it may hold.
    enum class Controls {
        kNone,        // a value of one line
        kLineBreaks,  // a list of one value per line: CR and LF are its line breaks
        kAll,         // a text that a file holds whole, as typed (the autoreply text)
    };
    Controls controls = Controls::kNone;
};

// The refusal, with its red "Unable to save: " line, about the first field holding a control
// character or a character that the files' charset cannot hold, which it names; not refused when
// the files can hold every field.
SaveOutcome UnstorableTextRefusal(const PageRequest& request, const http::Params& params,
                                  std::initializer_list<StoredField> fields);

// A value as the form sent it, to be shown in the form again: escaped, but for the references
// that stand for characters the files' charset cannot hold, which show as those characters, as
// they were typed.
Html TypedText(const PageRequest& request, std::string_view value);

}  // namespace pages
