// The decoded request parameters: an ordered list of name=value lines.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace http {

// Names keep their case and duplicates stay; lookups ignore case and take the first match.
using Params = std::vector<std::string>;

// The value of the first line whose name equals name without regard to case; empty when none.
std::string ParamValue(const Params& params, std::string_view name);
bool HasParam(const Params& params, std::string_view name);
// True when a parameter of that name exists and the value of the first one is exactly value.
bool ParamIs(const Params& params, std::string_view name, std::string_view value);

// Appends the items of a query string or form body: each item is trimmed, its value freed of
// "+" and then percent-decoded; an item whose value is empty is dropped.
void DecodeParameters(std::string_view encoded, Params& params);

// Percent-decoding as the forms need it: "%" with two hex digits is a byte, "%" before a line
// break goes with it, "%" before anything else stays, and "%" among the last two characters ends
// the value.
std::string PercentDecode(std::string_view value);

}  // namespace http
