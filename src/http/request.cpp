// One request.
#include "http/request.h"

#include "http/request_target.h"
#include "text/text.h"

namespace http {

std::string MethodOf(const Request& request) {
    return text::CutTo(request.method, 10);
}

bool Request::IsPost() const {
    return MethodOf(*this) == "POST";
}

std::string Request::HeaderValue(std::string_view name) const {
    for (const auto& line : headers) {
        const auto split = text::SplitAt(line, ':');
        if (split.found && text::EqualsIgnoreCase(text::TrimView(split.before), name)) {
            return text::Trim(split.after);
        }
    }
    return {};
}

void ParseTarget(Request& request) {
    RequestTarget target = SplitRequestTarget(request.target);
    request.path = std::move(target.Path);
    request.query = std::move(target.Query);
    request.params = {};
    DecodeParameters(request.query, request.params);
    if (request.IsPost() && !request.body.empty()) DecodeParameters(request.body, request.params);
}

}  // namespace http
