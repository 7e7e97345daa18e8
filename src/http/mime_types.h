// The MIME type of a served file, from its extension.
#pragma once

#include <string>
#include <string_view>

namespace http {

// "text/html" for HTM and HTML, the table's type for its extensions, else "application/octet-stream".
std::string MimeTypeOf(std::string_view file_name);

}  // namespace http
