// The OpenAPI 3.1 description of the API, made from the rows of the route table that the
// dispatcher chooses from, so that a row cannot be left out of it.
#pragma once

#include "pages/api_json.h"

namespace pages {

Json OpenApiDocument();

}  // namespace pages
