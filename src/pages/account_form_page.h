// The new-user and new-alias pages after Create: the web root's form again, filled with what was
// typed and the refusal beside its field, or the result above the form, empty for the next one.
#pragma once

#include <string>
#include <string_view>

#include "http/params.h"
#include "pages/html.h"
#include "pages/page_request.h"

namespace pages {

// Whether the request is the Create of the model's form: "newuser" or "newalias", with "save".
bool IsAccountFormSave(std::string_view model, const http::Params& params);
// The save carried out, and the model's fragment shown with its outcome.
Html BuildAccountFormPage(const PageRequest& request, const http::Params& params, std::string_view model,
                          std::string_view fragment);

}  // namespace pages
