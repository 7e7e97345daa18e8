// The split of a request target into path and query.
#pragma once

#include <string>
#include <string_view>

namespace http {

struct RequestTarget {
    std::string Path;   // "/" and what follows the host part, up to the query; not percent-decoded
    std::string Query;  // after the first "?"; empty when there is none
};

// Drops a scheme before "://", credentials before an at sign and the host and port before the
// first "/", as for a full URL.
RequestTarget SplitRequestTarget(std::string_view target);

}  // namespace http
