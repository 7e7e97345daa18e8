// The JSON of the API: answers and refusals, every text in UTF-8 whatever the system's code page.
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "http/response.h"
#include "pages/html.h"
#include "pages/page_request.h"

namespace pages {

using Json = nlohmann::json;

inline constexpr std::string_view kJsonContentType = "Content-Type: application/json; charset=utf-8";

// A text of Corvane's files (in their charset) in UTF-8; bytes the charset does not hold are left out.
std::string Utf8Of(const PageRequest& request, std::string_view text);

// The body as JSON; a byte that is no UTF-8 still in it becomes U+FFFD, never invalid JSON.
http::Response JsonAnswer(int status, const Json& body);

// {"error": ..., "field": ...}; the field is left out when the refusal is about no one field.
http::Response JsonRefusal(int status, std::string_view error, std::string_view field = {});

// The text of a page's HTML message: its tags left out, its character references decoded.
std::string PlainText(std::string_view html);

}  // namespace pages
