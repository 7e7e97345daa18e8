// A form of the web root's fragments shown again after a save: the fields keep what was typed, a
// refusal stands just before the field it is about, and any other result before the form.
#pragma once

#include <initializer_list>
#include <string_view>

#include "http/params.h"
#include "pages/html.h"
#include "pages/page_request.h"
#include "pages/save_outcome.h"

namespace pages {

// `kept` names the text fields whose typed values go back in; the others, passwords among them,
// stay as the fragment has them. The fragment is HTML the installation's administrator wrote.
Html RefillFormFragment(const PageRequest& request, std::string_view fragment, const http::Params& params,
                        std::initializer_list<std::string_view> kept, const SaveOutcome& outcome);

}  // namespace pages
